#pragma once

#include <gtk/gtk.h>

namespace platform::internal {

// Whether the window manager managing the window's screen is openbox (it
// names itself on its check window). False off X11 and with none running.
bool UnderOpenbox(GtkWindow* window);
// The same for KWin (KDE's).
bool UnderKWin(GtkWindow* window);

// Places a window not yet shown so that its frame, not only its client
// area, is centred on the primary monitor, as a screen-centred window of
// the system's sits. `width` and `height` are the client size it will map
// with. The frame is what the window manager says it will give the window
// (_NET_REQUEST_FRAME_EXTENTS, or the frame it has a moment after mapping);
// with no window manager, or off X11, the toolkit centres the client area.
void CentreWithFrame(GtkWindow* window, int width, int height);

// Puts a mapped window back in the window manager's normal layer after its
// keep-above state was taken away, for the window managers that keep it
// in their on-top layer otherwise.
void ReturnToNormalLayer(GtkWindow* window);

}  // namespace platform::internal
