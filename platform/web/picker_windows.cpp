#include "platform/web/picker_windows.h"

#include <algorithm>

#include "platform/dispatch.h"
#include "platform/support/gobject_ptr.h"
#include "platform/web/page_encoding.h"
#include "platform/web/page_window_title.h"
#include "platform/web/user_action_turns.h"
#include "platform/access/web_browser_access.h"
#include "platform/access/widget_access.h"
#include "platform/web_browser.h"

namespace platform::internal {
namespace {

// What a window gets when the page names no size, and the least it gets: a
// page cannot make one too small to be seen and closed.
constexpr int UsualWidth = 640;
constexpr int UsualHeight = 480;
constexpr int LeastWidth = 200;
constexpr int LeastHeight = 120;

std::size_t open_in_program = 0;

// The work area of the monitor the opener's window is on.
GdkRectangle WorkAreaNear(GtkWidget* widget) {
  GdkRectangle area{0, 0, UsualWidth, UsualHeight};
  GdkDisplay* display = gtk_widget_get_display(widget);
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  GdkMonitor* monitor = window ? gdk_display_get_monitor_at_window(display, window) : nullptr;
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// Where a window of `width` x `height` goes: where the page asked, when it
// gave a place (window.open's left and top, which the engine reports as 0, 0
// when it gave none), else centred over the opener's window; kept inside the
// work area either way, its frame too, taken to be as large as the opener's
// (the frame is known only once the window shows). Without it, openbox puts
// a new window in the screen's top-left corner, far from the window whose
// page opened it, and icewm and fluxbox let one run off the screen.
GdkPoint PlaceFor(GtkWidget* opener, const GdkRectangle& asked, int width, int height, const GdkRectangle& area) {
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(opener));
  GdkRectangle frame{area.x, area.y, area.width, area.height};
  int frame_width = 0, frame_height = 0;
  if (window) {
    gdk_window_get_frame_extents(window, &frame);
    frame_width = std::max(0, frame.width - gdk_window_get_width(window));
    frame_height = std::max(0, frame.height - gdk_window_get_height(window));
  }
  width += frame_width;
  height += frame_height;
  GdkPoint place{asked.x, asked.y};
  if (asked.x == 0 && asked.y == 0) place = {frame.x + (frame.width - width) / 2, frame.y + (frame.height - height) / 2};
  place.x = std::clamp(place.x, area.x, std::max(area.x, area.x + area.width - width));
  place.y = std::clamp(place.y, area.y, std::max(area.y, area.y + area.height - height));
  return place;
}

}  // namespace

class PickerWindows::Picker {
 public:
  Picker(PickerWindows& owner, GtkWidget* view, const char* opened) : owner_(owner) {
    browser_ = BrowserAccess::OverView(view);
    const char* opener_uri = webkit_web_view_get_uri(ViewOf(owner.opener_));
    opener_site_ = opener_uri ? ShownSite(opener_uri) : "";
    // A window the opener fills has no load of its own.
    if (opened) BrowserAccess::OpenedByClick(*browser_, opened);
    // Its files are the opener's to tell of: the program's status line says
    // what became of them.
    TWebBrowser& opener = owner.opener_;
    browser_->OnFileDownload = [&opener](Object&, const FileDownload& download) {
      BrowserAccess::ReportDownload(opener, download);
    };
    // The page keys' Back and Forward step through this window's own
    // history: the program's commands are the main window's.
    browser_->OnGoBackAsked = [this](Object&) { Step(-1); };
    browser_->OnGoForwardAsked = [this](Object&) { Step(+1); };
    window_ = GObjectPtr<GtkWidget>::Retain(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    gtk_container_add(GTK_CONTAINER(window_.get()), view);
    if (GdkPixbuf* icon = gtk_window_get_icon(GTK_WINDOW(gtk_widget_get_toplevel(WidgetOf(opener)))))
      gtk_window_set_icon(GTK_WINDOW(window_.get()), icon);
    g_signal_connect(view, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
    g_signal_connect(view, "close", G_CALLBACK(OnClose), this);
    g_signal_connect(view, "notify::title", G_CALLBACK(OnTitle), this);
    g_signal_connect(view, "notify::uri", G_CALLBACK(OnTitle), this);
    g_signal_connect(window_.get(), "delete-event", G_CALLBACK(OnDeleteEvent), this);
    ++open_in_program;
  }
  ~Picker() {
    --open_in_program;
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    g_signal_handlers_disconnect_by_data(WidgetOf(*browser_), this);
    browser_.reset();
    gtk_widget_destroy(window_.get());
  }
  Picker(const Picker&) = delete;
  Picker& operator=(const Picker&) = delete;

  void Hide() { gtk_widget_hide(window_.get()); }

 private:
  // Back (-1) or Forward (+1) in this window, as the control's own command:
  // what the step loads is the user's, not the page's to spend. With nowhere
  // to go, the desktop's bell (unless the user turned it off): a window
  // without a toolbar has no greyed button to show there is nothing behind
  // or ahead, and silence would look like a key that never arrived; the
  // main window's box answers its own toolbar's command and is no answer
  // of a small window of the page's.
  void Step(int direction) {
    if (!BrowserAccess::CanStep(*browser_, direction)) {
      gtk_widget_error_bell(window_.get());
      return;
    }
    if (direction < 0)
      browser_->GoBack();
    else
      browser_->GoForward();
  }
  // The engine has set the window's properties from what the page asked.
  static void OnReadyToShow(WebKitWebView* view, gpointer data) {
    auto* self = static_cast<Picker*>(data);
    GdkRectangle asked{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &asked);
    GdkRectangle area = WorkAreaNear(WidgetOf(self->owner_.opener_));
    int width = asked.width > 0 ? asked.width : UsualWidth;
    int height = asked.height > 0 ? asked.height : UsualHeight;
    width = std::clamp(width, LeastWidth, std::max(LeastWidth, area.width));
    height = std::clamp(height, LeastHeight, std::max(LeastHeight, area.height));
    GtkWindow* window = GTK_WINDOW(self->window_.get());
    gtk_window_set_default_size(window, width, height);
    GdkPoint place = PlaceFor(WidgetOf(self->owner_.opener_), asked, width, height, area);
    gtk_window_move(window, place.x, place.y);
    self->ShowTitle();
    gtk_widget_show(self->window_.get());
    gtk_window_present(window);
  }
  // The page's own window.close().
  static void OnClose(WebKitWebView*, gpointer data) {
    auto* self = static_cast<Picker*>(data);
    self->owner_.Close(*self);
  }
  static gboolean OnDeleteEvent(GtkWidget*, GdkEvent*, gpointer data) {
    auto* self = static_cast<Picker*>(data);
    self->owner_.Close(*self);
    return TRUE;
  }
  static void OnTitle(WebKitWebView*, GParamSpec*, gpointer data) { static_cast<Picker*>(data)->ShowTitle(); }
  // The page's title, then its site, on every change of either.
  void ShowTitle() {
    const char* uri = webkit_web_view_get_uri(ViewOf(*browser_));
    // An empty window holds what its opener writes, with the opener's
    // origin: the opener's site is where it comes from.
    bool empty = !uri || !*uri || g_strcmp0(uri, "about:blank") == 0;
    std::string site = empty ? opener_site_ : ShownSite(uri);
    gtk_window_set_title(GTK_WINDOW(window_.get()),
                         PageWindowTitle(WideToUtf8(browser_->LocationName()), site).c_str());
  }

  PickerWindows& owner_;
  std::unique_ptr<TWebBrowser> browser_;
  GObjectPtr<GtkWidget> window_;
  std::string opener_site_;  // the site of the page that opened it
};

PickerWindows::PickerWindows(TWebBrowser& opener, UserActionTurns& turns) : opener_(opener), turns_(turns) {}

PickerWindows::~PickerWindows() {
  g_clear_handle_id(&sweep_, g_source_remove);
  open_.clear();
  closed_.clear();
}

std::size_t PickerWindows::OpenCount() noexcept { return open_in_program; }

GtkWidget* PickerWindows::Create(WebKitNavigationAction* action) {
  // Only a window the user's click asked for, and one per click: a page
  // that calls window.open in a loop from its click handler gets one.
  if (!webkit_navigation_action_is_user_gesture(action) || open_in_program >= MostOpen) return nullptr;
  // A web address, or an empty window that the opener writes into and that
  // has the opener's origin. A data:, file: or javascript: address is no
  // place a page may send the user to.
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  bool empty = !uri || !*uri || g_strcmp0(uri, "about:blank") == 0;
  if (!empty && !IsWebAddress(uri)) return nullptr;
  if (!turns_.Take(UserActionTurns::Use::Window)) return nullptr;
  // Shares the opener's web process and sandbox: window.opener works, and
  // the window is no wider a door than the page that opened it. The settings
  // it would share too are copied: each view's default encoding is set for
  // the site it goes to, and the two may load at once.
  GtkWidget* view = webkit_web_view_new_with_related_view(ViewOf(opener_));
  GiveOwnSettings(WEBKIT_WEB_VIEW(view));
  open_.push_back(std::make_unique<Picker>(*this, view, empty ? nullptr : uri));
  return view;
}

void PickerWindows::Close(Picker& picker) {
  auto found = std::find_if(open_.begin(), open_.end(), [&](const auto& open) { return open.get() == &picker; });
  if (found == open_.end()) return;
  picker.Hide();
  closed_.push_back(std::move(*found));
  open_.erase(found);
  // The view is still inside its own signal: it goes on the next turn, and
  // before any input. Until it goes its page is alive in the web process
  // with its window name, and a window.open of that name from the next
  // click is sent to the hidden page instead of opening a window.
  if (!sweep_) sweep_ = g_idle_add_full(G_PRIORITY_HIGH, OnSweep, this, nullptr);
}

gboolean PickerWindows::OnSweep(gpointer data) {
  auto* self = static_cast<PickerWindows*>(data);
  self->sweep_ = 0;
  Guarded([&] { self->closed_.clear(); });
  return G_SOURCE_REMOVE;
}

}  // namespace platform::internal
