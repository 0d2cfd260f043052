#include "platform/web_browser.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <cstring>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/gobject_ptr.h"

namespace platform {
namespace {

WebKitWebView* View(GtkWidget* widget) { return WEBKIT_WEB_VIEW(widget); }

[[noreturn]] void Fail() { throw EBrowserError(E_FAIL_CODE, "Unspecified error."); }

// One context per process: ephemeral, so that nothing (cache, cookies,
// history) is written to disk.
WebKitWebContext* SharedContext() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* made = webkit_web_context_new_ephemeral();
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    return made;
  }();
  return context;
}

// True where OpenGL can only be a software renderer (llvmpipe, softpipe,
// swrast): no DRM render node to draw with, or Mesa told to render in
// software. There the engine's accelerated compositing is all cost: drawing
// pages with the processor alone starts faster and takes far less memory.
// Asking the GL driver for its renderer name would tell for sure, but that
// alone costs tens of milliseconds and megabytes at every start.
bool SoftwareGLOnly() {
  const char* forced = g_getenv("LIBGL_ALWAYS_SOFTWARE");
  if (forced && *forced && std::strcmp(forced, "0") != 0 && g_ascii_strcasecmp(forced, "false") != 0) return true;
  const char* gallium = g_getenv("GALLIUM_DRIVER");
  for (const char* software : {"llvmpipe", "softpipe", "swr"})
    if (gallium && std::strcmp(gallium, software) == 0) return true;
  GDir* devices = g_dir_open("/dev/dri", 0, nullptr);
  if (!devices) return true;
  bool render_node = false;
  while (const char* entry = g_dir_read_name(devices))
    if (g_str_has_prefix(entry, "renderD")) render_node = true;
  g_dir_close(devices);
  return !render_node;
}

// Decided once per process.
bool DrawWithoutGL() {
  static const bool software_gl_only = SoftwareGLOnly();
  return software_gl_only;
}

GtkWidget* NewView() {
  GtkWidget* view = webkit_web_view_new_with_context(SharedContext());
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  // Where hardware GL may be at hand, the engine's own choice stands.
  if (DrawWithoutGL())
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}

// The view that StartWebEngine made ahead of the browser control, until the
// control takes it.
GObjectPtr<GtkWidget>& SpareView() {
  static GObjectPtr<GtkWidget> spare;
  return spare;
}

GtkWidget* SpareOrNewView() { return SpareView() ? SpareView().get() : NewView(); }

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    WideString url = Utf8ToWide(uri ? uri : "");
    Guarded([&] {
      if (self->OnBeforeNavigate) self->OnBeforeNavigate(*self, url);
    });
    // The program never cancels a navigation.
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // One window only: a link aimed at a new window opens in this one.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    webkit_policy_decision_ignore(decision);
    if (uri && *uri) webkit_web_view_load_uri(view, uri);
    return TRUE;
  }
  return FALSE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  if (event == WEBKIT_LOAD_STARTED) self->SetWebProcessGone(false);
  // The server has answered and the page starts to arrive: the first moment
  // at which the view names the new location.
  if (event == WEBKIT_LOAD_COMMITTED)
    Guarded([&] {
      if (self->OnDownloadBegin) self->OnDownloadBegin(*self);
    });
  // Finished also follows a failed load.
  if (event == WEBKIT_LOAD_FINISHED)
    Guarded([&] {
      if (self->OnDownloadComplete) self->OnDownloadComplete(*self);
    });
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer) {
  // A failed page is no error of the program: the engine shows its error
  // page (a cancelled load, after Stop, shows nothing).
  return FALSE;
}

void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  self->SetWebProcessGone(true);
  const char* uri = webkit_web_view_get_uri(view);
  std::string address = uri ? uri : "about:blank";
  const char* cause = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "памяти не хватило" : "сбой";
  GCharPtr escaped(g_markup_escape_text(address.c_str(), -1));
  std::string html =
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Страница перестала работать</title></head>"
      "<body style='font-family:sans-serif;margin:2em'><h2>Страница перестала работать</h2>"
      "<p>Процесс, показывавший страницу, завершился (" + std::string(cause) + ").</p>"
      "<p>Нажмите «Обновить», чтобы загрузить её снова.</p><p><small>" + std::string(escaped.get()) +
      "</small></p></body></html>";
  // Shown in place of the page: Reload loads the page's own address again.
  webkit_web_view_load_alternate_html(view, html.c_str(), address.c_str(), nullptr);
}

}  // namespace

void PrepareWebEngine() {
  // Even under the NEVER policy the engine sets up its GPU buffer-sharing
  // renderer (an EGL display, on llvmpipe here) when it makes its first web
  // context, which costs 100 to 200 ms at every start; it reads this
  // variable once, then. A value the user set stands. The engine's own
  // processes and what the shell starts inherit it, on the same machine.
  if (DrawWithoutGL()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
}

void LetWebEngineRun() {
  // Bounded: a source that is always ready cannot keep start-up here.
  for (int i = 0; i < 20 && g_main_context_pending(nullptr); ++i) g_main_context_iteration(nullptr, FALSE);
}

void StartWebEngine() {
  if (SpareView()) return;
  SpareView() = GObjectPtr<GtkWidget>::Retain(NewView());
  // The engine starts a view's web process only for its first request. A
  // message to the page is such a request that loads nothing and runs no
  // script: the process starts now, and boots while the windows are built
  // instead of after the first load is asked for. Nobody in the page answers;
  // the reply is dropped.
  webkit_web_view_send_message_to_page(WEBKIT_WEB_VIEW(SpareView().get()), webkit_user_message_new("trundel.start", nullptr),
                                       nullptr, nullptr, nullptr);
  LetWebEngineRun();
}

TWebBrowser::TWebBrowser(std::string_view name) : Control(name, SpareOrNewView()) {
  // The control holds the spare view now.
  if (SpareView().get() == Widget()) SpareView().reset();
  SetAccessibleName(AnsiString(Name()));
  GtkWidget* view = Widget();
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

TWebBrowser::~TWebBrowser() {
  webkit_web_view_stop_loading(View(Widget()));
}

std::string TWebBrowser::AddressToUri(const std::string& utf8) {
  if (!utf8.empty() && utf8[0] == '/') {
    GCharPtr local(g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr));
    GCharPtr uri(g_filename_to_uri(local ? local.get() : utf8.c_str(), nullptr, nullptr));
    if (uri) return uri.get();
  }
  if (const char* scheme = g_uri_peek_scheme(utf8.c_str())) {
    std::size_t length = std::strlen(scheme);
    // "localhost:8080" is a host and a port, not a scheme and a path.
    bool port_follows = utf8.size() > length + 1 && std::isdigit(static_cast<unsigned char>(utf8[length + 1]));
    if (length > 1 && !port_follows) return utf8;
  }
  return "http://" + utf8;
}

void TWebBrowser::Navigate(const WideString& address) {
  if (faults_.navigate) Fail();
  webkit_web_view_load_uri(View(Widget()), AddressToUri(WideToUtf8(address)).c_str());
}

void TWebBrowser::GoBack() {
  // Going back with no history silently does nothing: ask first.
  if (faults_.go_back || !webkit_web_view_can_go_back(View(Widget()))) Fail();
  webkit_web_view_go_back(View(Widget()));
}

void TWebBrowser::GoForward() {
  if (faults_.go_forward || !webkit_web_view_can_go_forward(View(Widget()))) Fail();
  webkit_web_view_go_forward(View(Widget()));
}

void TWebBrowser::Refresh() {
  if (faults_.refresh) Fail();
  webkit_web_view_reload(View(Widget()));
}

void TWebBrowser::Stop() {
  if (faults_.stop) Fail();
  webkit_web_view_stop_loading(View(Widget()));
}

WideString TWebBrowser::LocationName() const {
  if (faults_.location_name) Fail();
  const char* title = webkit_web_view_get_title(View(Widget()));
  if (title && *title) return Utf8ToWide(title);
  return LocationURL();
}

WideString TWebBrowser::LocationURL() const {
  const char* uri = webkit_web_view_get_uri(View(Widget()));
  return Utf8ToWide(uri ? uri : "");
}

bool TWebBrowser::Busy() const { return webkit_web_view_is_loading(View(Widget())); }

void TWebBrowser::TerminateWebProcess() { webkit_web_view_terminate_web_process(View(Widget())); }

}  // namespace platform
