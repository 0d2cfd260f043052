/*
 * Opens and reads a GTK context menu with real pointer events sent through xdotool, then looked up
 * among the toolkit's own windows. RightClick clicks the middle of a view and waits for the popup
 * that holds the menu; that menu is what MenuItems, MenuItem and ClickItem work on. OpenSubmenu
 * chains them: right click, find the item by label, click it, wait for its submenu. Screen
 * positions come from the widgets' allocations plus their window's origin, so the widgets have to
 * be realized first.
 */
#include "support/ContextMenu.h"

#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/Wait.h"
#include "support/Windows.h"

namespace testing_support {

GtkWidget* RightClick(platform::TWebBrowser& browser) { return RightClick(platform::WidgetOf(browser)); }

GtkWidget* RightClick(GtkWidget* view) {
  int x = 0, y = 0, left = 0, top = 0;
  // The centre goes from view to toplevel coordinates, then to the screen by adding the toplevel's
  // origin. A 400x300 view at (10, 50) in a window at (100, 100) is clicked at (310, 300).
  gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), gtk_widget_get_allocated_width(view) / 2,
                                   gtk_widget_get_allocated_height(view) / 2, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(view)), &left, &top);
  if (!Xdotool({"mousemove", std::to_string(left + x), std::to_string(top + y), "sleep", "0.2", "click", "3"}))
    return nullptr;
  GtkWidget* menu = nullptr;
  EXPECT_TRUE(WaitFor("a context menu", [&] {
    // A popup window may hold something other than a menu, and a closed menu's window may linger
    // unmapped, so both the mapping and the child's type are checked.
    GtkWindow* window = Toplevel({.window_type = GTK_WINDOW_POPUP, .also = [](GtkWindow* w) {
                                    return gtk_widget_get_mapped(GTK_WIDGET(w)) &&
                                           GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(w)));
                                  }});
    menu = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
    return menu != nullptr;
  }));
  return menu;
}

namespace {

template <typename Each>
void ForShownItems(GtkWidget* menu, Each each) {
  // The list belongs to the caller and is freed below; the items in it stay the menu's.
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* c = children; c; c = c->next)
    if (gtk_widget_get_visible(GTK_WIDGET(c->data)) && GTK_IS_MENU_ITEM(c->data)) each(GTK_WIDGET(c->data));
  g_list_free(children);
}

}  // namespace

std::vector<std::string> MenuItems(GtkWidget* menu) {
  std::vector<std::string> items;
  ForShownItems(menu, [&](GtkWidget* item) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(item))
      items.push_back("-");
    else
      items.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(item)) ?: "");
  });
  return items;
}

GtkWidget* MenuItem(GtkWidget* menu, const std::string& label) {
  GtkWidget* found = nullptr;
  ForShownItems(menu, [&](GtkWidget* item) {
    // Separators are passed over, so an empty label does not match one. The search runs to the
    // end: of two items with the same label the last is returned.
    const char* text = GTK_IS_SEPARATOR_MENU_ITEM(item) ? nullptr : gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    if (text && label == text) found = item;
  });
  return found;
}

bool ClickItem(GtkWidget* item) {
  if (!item || !WaitFor("the item shown", [&] { return gtk_widget_get_mapped(item); })) return false;
  GtkAllocation at;
  // A menu item draws in its parent's window, and its allocation is relative to that window, hence
  // origin plus allocation plus half the size.
  gtk_widget_get_allocation(item, &at);
  int left = 0, top = 0;
  gdk_window_get_origin(gtk_widget_get_window(item), &left, &top);
  return Xdotool({"mousemove", std::to_string(left + at.x + at.width / 2), std::to_string(top + at.y + at.height / 2),
                  "sleep", "0.2", "click", "1"});
}

GtkWidget* OpenSubmenu(GtkWidget* view, const std::string& label) {
  GtkWidget* menu = RightClick(view);
  GtkWidget* item = menu ? MenuItem(menu, label) : nullptr;
  if (!item) {
    ADD_FAILURE() << "no «" << label << "» in the page's menu";
    return nullptr;
  }
  GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item));
  if (!ClickItem(item) || !submenu || !WaitFor("the submenu shown", [&] { return gtk_widget_get_mapped(submenu); }))
    return nullptr;
  return submenu;
}

}  // namespace testing_support
