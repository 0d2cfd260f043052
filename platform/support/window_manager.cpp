#include "platform/support/window_manager.h"

#include "platform/support/gobject_ptr.h"

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#ifdef GDK_WINDOWING_X11
#include <X11/Xatom.h>
#include <gdk/gdkx.h>
#endif

namespace platform::internal {

namespace {

// The name the window manager of the window's screen gives itself on its
// check window ("unknown" with none running), or null off X11.
const char* WindowManagerName(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkScreen* screen = gtk_window_get_screen(window);
  return GDK_IS_X11_SCREEN(screen) ? gdk_x11_screen_get_window_manager_name(screen) : nullptr;
#else
  (void)window;
  return nullptr;
#endif
}

bool NamedManager(GtkWindow* window, const char* name) {
  const char* manager = WindowManagerName(window);
  return manager && g_ascii_strcasecmp(manager, name) == 0;
}

}  // namespace

bool UnderOpenbox(GtkWindow* window) { return NamedManager(window, "openbox"); }
bool UnderKWin(GtkWindow* window) { return NamedManager(window, "KWin"); }

void ReturnToNormalLayer(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  // icewm (3.3) can leave a window that was kept above in its on-top layer
  // when asked to take that state away, seen with the help window opened
  // by a click in the menu: it keeps _NET_WM_STATE_ABOVE and stays over
  // the modal boxes. It does move the window down through its layer hint.
  const char* manager = WindowManagerName(window);
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  if (!manager || !g_str_has_prefix(manager, "IceWM") || !gdk || !gtk_widget_get_mapped(GTK_WIDGET(window))) return;
  GdkScreen* screen = gtk_window_get_screen(window);
  constexpr long NormalLayer = 4;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = GDK_WINDOW_XID(gdk);
  request.xclient.message_type = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdk), "_WIN_LAYER");
  request.xclient.format = 32;
  request.xclient.data.l[0] = NormalLayer;
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
             SubstructureNotifyMask, &request);
#else
  (void)window;
#endif
}

namespace {

struct Extents {
  long left = 0, right = 0, top = 0, bottom = 0;
};

#ifdef GDK_WINDOWING_X11
std::optional<Extents> ReadFrameExtents(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::optional<Extents> extents;
  if (XGetWindowProperty(display, window, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32 && count == 4) {
    const auto* items = reinterpret_cast<const long*>(data);
    extents = Extents{items[0], items[1], items[2], items[3]};
  }
  if (data) XFree(data);
  return extents;
}
#endif

// The frame the window manager will put round the unmapped window, as it
// answers _NET_REQUEST_FRAME_EXTENTS: openbox, mutter, metacity, marco,
// xfwm4, icewm and fluxbox answer in a few milliseconds, from the window's
// type and hints as set by then.
std::optional<Extents> RequestFrameExtents(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  // Asked of any window manager that has taken the screen, whether it lists
  // the request in _NET_SUPPORTED or not; KWin does not answer it before
  // the window is mapped, and is not waited for.
  const char* manager = WindowManagerName(window);
  if (!manager || g_strcmp0(manager, "unknown") == 0 || g_strcmp0(manager, "KWin") == 0) return std::nullopt;
  GdkScreen* screen = gtk_window_get_screen(window);
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(window));
  Display* display = GDK_WINDOW_XDISPLAY(gdk);
  Window xid = GDK_WINDOW_XID(gdk);
  Atom property = gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdk), "_NET_FRAME_EXTENTS");
  XDeleteProperty(display, xid, property);
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = xid;
  request.xclient.message_type =
      gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdk), "_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(display, GDK_WINDOW_XID(gdk_screen_get_root_window(screen)), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &request);
  // Read back without handling events: the answer is a property change.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  do {
    if (auto extents = ReadFrameExtents(display, xid, property)) return extents;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  } while (std::chrono::steady_clock::now() < deadline);
#else
  (void)window;
#endif
  return std::nullopt;
}

struct Centring {
  GdkRectangle area;
  int width, height;
};

constexpr char CentringKey[] = "trundel-centring";

// A position the program gives is the frame's corner (north-west gravity)
// under every window manager tried, and those that place other windows
// themselves (mutter, metacity, KWin) keep a window where it asks.
void MoveFrameToCentre(GtkWindow* window, const Centring& centring, const Extents& frame) {
  int outer_width = centring.width + int(frame.left + frame.right);
  int outer_height = centring.height + int(frame.top + frame.bottom);
  int x = centring.area.x + (centring.area.width - outer_width) / 2;
  int y = centring.area.y + (centring.area.height - outer_height) / 2;
  gtk_window_move(window, x, y);
  // The toolkit sends a position given to a mapped window at its next
  // resize only: the window is moved at once.
  if (gtk_widget_get_mapped(GTK_WIDGET(window))) gdk_window_move(gtk_widget_get_window(GTK_WIDGET(window)), x, y);
}

#ifdef GDK_WINDOWING_X11
// Moves the mapped window so that its frame is centred, once: a window the
// user has moved since is left where it is.
void CorrectOnce(GtkWidget* widget) {
  GdkWindow* gdk = gtk_widget_get_window(widget);
  auto* centring = static_cast<Centring*>(g_object_get_data(G_OBJECT(widget), CentringKey));
  if (!centring) return;
  g_signal_handlers_disconnect_by_data(widget, centring);
  if (gdk && gtk_widget_get_mapped(widget)) {
    auto frame = ReadFrameExtents(
        GDK_WINDOW_XDISPLAY(gdk), GDK_WINDOW_XID(gdk),
        gdk_x11_get_xatom_by_name_for_display(gdk_window_get_display(gdk), "_NET_FRAME_EXTENTS"));
    if (frame) MoveFrameToCentre(GTK_WINDOW(widget), *centring, *frame);
  }
  g_object_set_data(G_OBJECT(widget), CentringKey, nullptr);
}

void OnMapped(GtkWidget* widget, gpointer) {
  // A moment later: the window managers frame and place a window after its
  // map request, and a move that comes before is lost under some.
  g_timeout_add(50, [](gpointer data) -> gboolean {
    GObjectPtr<GtkWidget> held = GObjectPtr<GtkWidget>::Adopt(GTK_WIDGET(data));
    CorrectOnce(held.get());
    return G_SOURCE_REMOVE;
  }, g_object_ref(widget));
}
#endif

}  // namespace

void CentreWithFrame(GtkWindow* window, int width, int height) {
  Centring centring{{}, width, height};
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return;
  gdk_monitor_get_geometry(monitor, &centring.area);
  if (auto frame = RequestFrameExtents(window)) {
    gtk_window_set_position(window, GTK_WIN_POS_NONE);
    MoveFrameToCentre(window, centring, *frame);
  }
#ifdef GDK_WINDOWING_X11
  // And once more a moment after mapping, from the frame it has then: KWin
  // answers the request only once the window is mapped, and xfwm4 maps a
  // window in the middle of the screen by its client area whatever
  // position it asks for (it follows a move once the window is mapped).
  if (const char* manager = WindowManagerName(window); manager && g_strcmp0(manager, "unknown") != 0) {
    // Owned by the window until then, or until the window goes.
    auto* held = new Centring(centring);
    g_object_set_data_full(G_OBJECT(window), CentringKey, held, [](gpointer data) { delete static_cast<Centring*>(data); });
    g_signal_connect(window, "map", G_CALLBACK(OnMapped), held);
  }
#endif
}

}  // namespace platform::internal
