#include "platform/support/window_manager.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace platform::internal {

bool UnderOpenbox(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  if (!GDK_IS_X11_SCREEN(screen)) return false;
  const char* name = gdk_x11_screen_get_window_manager_name(screen);
  return name && g_ascii_strcasecmp(name, "openbox") == 0;
#else
  (void)window;
  return false;
#endif
}

}  // namespace platform::internal
