#pragma once

#include <gtk/gtk.h>

namespace platform::internal {

// Whether the window manager managing the window's screen is openbox (it
// names itself on its check window). False off X11 and with none running.
bool UnderOpenbox(GtkWindow* window);

}  // namespace platform::internal
