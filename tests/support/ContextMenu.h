// The page's context menu as the user opens it: a real right click.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "platform/web_browser.h"

namespace testing_support {

// A real right click in the middle of the page's view (or the control's);
// the menu it opened, or null (the failure of the wait said what was seen).
GtkWidget* RightClick(GtkWidget* view);
GtkWidget* RightClick(platform::TWebBrowser& browser);

// The submenu of the page's menu item `item`, opened as the user does: a
// right click, then a click on the item. Null, with a failure, when it is not
// there.
GtkWidget* OpenSubmenu(GtkWidget* view, const std::string& item);

// The menu's shown items by label, "-" for a separator.
std::vector<std::string> MenuItems(GtkWidget* menu);

// The shown item labelled `label`, or null.
GtkWidget* MenuItem(GtkWidget* menu, const std::string& label);

// A real click on the item, once it is shown; false when it is not.
bool ClickItem(GtkWidget* item);

}  // namespace testing_support
