// The page's context menu as this program offers it: Russian labels, and
// none of the items that would open a second window, write to the disk
// unasked or open the engine's developer tools.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::internal {

// Rebuilds the menu in place; the engine shows what is left.
void EditContextMenu(WebKitContextMenu* menu);

// The label the menu shows for a stock action, or null when the action's
// item goes from the menu.
const char* ContextMenuLabel(WebKitContextMenuAction action);

}  // namespace platform::internal
