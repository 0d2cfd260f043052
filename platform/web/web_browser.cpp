#include "platform/web_browser.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <cstring>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/web/downloads.h"
#include "platform/web/error_pages.h"
#include "platform/support/file_chooser_settings.h"
#include "platform/support/gobject_ptr.h"
#include "platform/web/page_accessibility.h"
#include "platform/web/page_encoding.h"
#include "platform/web/page_tools.h"
#include "platform/web/print_file.h"
#include "platform/access/print_dialog_access.h"
#include "platform/web/script_dialog_labels.h"
#include "platform/web/start_up_turns.h"
#include "platform/access/web_browser_access.h"
#include "platform/web/web_context.h"
#include "platform/web/web_sign_in.h"
#include "platform/access/widget_access.h"

namespace platform {

using internal::BrowserAccess;
using internal::BrowserCall;

// How long a page may take to answer after a command before its web process
// counts as stuck (the engine's own responsiveness timer waits 3 s too, but
// it only starts on input, not on a load).
constexpr guint AnswerTimeoutMs = 3000;
// How often a page is asked again while a navigation waits for its commit.
constexpr guint ProbeIntervalMs = 500;
// The first question waits this long: most commands have come about by then
// (a navigation has committed), and a question sent with the command would
// reach the web process beside the command itself and hold it up.
constexpr guint FirstProbeDelayMs = 100;

struct TWebBrowser::Safeguards {
  explicit Safeguards(TWebBrowser& owner) : browser(owner), downloads(owner), encoding(ViewOf(owner)) {}
  ~Safeguards() {
    EndWatch();
    ForgetDialog();
  }
  Safeguards(const Safeguards&) = delete;
  Safeguards& operator=(const Safeguards&) = delete;

  WebKitWebView* View() const { return ViewOf(browser); }

  // A command waits for the page's answer to a trivial question (may it copy?,
  // which its process's main thread answers: a script would start a script
  // engine in this process, and one in the page, for nothing); one that does
  // not come in time means the page holds its process (a loop, a flood of
  // dialogs), which is then ended and the command carried out again. A
  // navigation is watched so until the new page commits: the old page can
  // take its process back at any moment before.
  // Owned by the question in flight and freed when it answers, which may
  // be after this object has gone: then its owner is null.
  struct Probe {
    Safeguards* owner;
  };
  void Watch(std::function<void()> command, bool navigates) {
    EndWatch();
    pending = std::move(command);
    pending_navigates = navigates;
    next_probe_timer = g_timeout_add(FirstProbeDelayMs, OnNextProbe, this);
  }
  void SendProbe() {
    auto call = std::make_unique<Probe>(Probe{this});
    probe = call.get();
    webkit_web_view_can_execute_editing_command(View(), WEBKIT_EDITING_COMMAND_COPY, nullptr, OnProbeAnswered,
                                                call.release());
    answer_timer = g_timeout_add(AnswerTimeoutMs, OnAnswerTimeout, this);
  }
  void EndWatch() {
    if (probe) std::exchange(probe, nullptr)->owner = nullptr;
    g_clear_handle_id(&answer_timer, g_source_remove);
    g_clear_handle_id(&next_probe_timer, g_source_remove);
    pending = nullptr;
  }
  bool Watching() const { return static_cast<bool>(pending); }
  // What a command started has come about.
  void Settled() {
    dismiss_dialogs = false;
    EndWatch();
  }
  // The page did not answer: end its process and carry out the command.
  void GiveUp() {
    std::function<void()> command = std::move(pending);
    bool navigates = pending_navigates;
    EndWatch();
    EndWebProcess(navigates);
    if (command) command();
    ended_at.clear();
  }
  void Answered() {
    probe = nullptr;
    g_clear_handle_id(&answer_timer, g_source_remove);
    if (!pending_navigates) {
      EndWatch();
      return;
    }
    next_probe_timer = g_timeout_add(ProbeIntervalMs, OnNextProbe, this);
  }
  static void OnProbeAnswered(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<Probe> call(static_cast<Probe*>(data));
    // Only that an answer came counts, not what it says.
    webkit_web_view_can_execute_editing_command_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
    if (Safeguards* owner = call->owner) owner->Answered();
  }
  static gboolean OnAnswerTimeout(gpointer data) {
    auto* self = static_cast<Safeguards*>(data);
    self->answer_timer = 0;
    Guarded([&] { self->GiveUp(); });
    return G_SOURCE_REMOVE;
  }
  static gboolean OnNextProbe(gpointer data) {
    auto* self = static_cast<Safeguards*>(data);
    self->next_probe_timer = 0;
    Guarded([&] { self->SendProbe(); });
    return G_SOURCE_REMOVE;
  }

  // Ends the web process as the engine allows. When a command follows, the
  // page area waits for it instead of saying that the page stopped.
  void EndWebProcess(bool command_follows) {
    ForgetDialog();
    not_answering = true;
    replacing = command_follows;
    const char* uri = webkit_web_view_get_uri(View());
    ended_at = command_follows && uri ? uri : "";
    webkit_web_view_terminate_web_process(View());
    replacing = false;
  }

  // The script dialog on show, if any, so that a navigation can close it.
  void KeepDialog(WebKitScriptDialog* dialog) { showing_dialog.reset(webkit_script_dialog_ref(dialog)); }
  void CloseDialog() {
    if (!showing_dialog) return;
    webkit_script_dialog_close(showing_dialog.get());
    ForgetDialog();
    // The engine's own dialog is drawn over the page and stays drawn when
    // the dialog is closed from here: it goes too.
    gtk_container_forall(
        GTK_CONTAINER(View()),
        [](GtkWidget* child, gpointer) {
          if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl")) gtk_widget_destroy(child);
        },
        nullptr);
  }
  void ForgetDialog() { showing_dialog.reset(); }

  TWebBrowser& browser;
  Downloads downloads;
  internal::PageEncoding encoding;
  // What the user did to the page or with the commands.
  unsigned user_actions = 0;
  // The user action that the last print dialog used up.
  unsigned printed_at = 0;
  std::function<void()> pending;
  bool pending_navigates = false;
  guint answer_timer = 0;
  guint next_probe_timer = 0;
  Probe* probe = nullptr;
  // From a command until a new page commits, the page's dialogs are
  // answered at once.
  bool dismiss_dialogs = false;
  struct DialogUnref {
    void operator()(WebKitScriptDialog* dialog) const noexcept { webkit_script_dialog_unref(dialog); }
  };
  std::unique_ptr<WebKitScriptDialog, DialogUnref> showing_dialog;
  bool not_answering = false;
  bool replacing = false;
  // While the command that ended the process runs: the page's address.
  std::string ended_at;
};

namespace {

using Safeguards = BrowserAccess::Safeguards;
Safeguards& Guards(TWebBrowser& browser) noexcept { return BrowserAccess::Guards(browser); }

internal::BrowserFaultSeam* browser_fault_seam = nullptr;

[[noreturn]] void Fail() { throw EBrowserError(E_FAIL_CODE, "Unspecified error."); }

// Fails the call as the control fails when a test asks for it.
void FailIfAsked(BrowserCall call) {
  if (browser_fault_seam && browser_fault_seam->Fails(call)) Fail();
}

// One context per process, the spare view's too (platform/web/web_context.cpp).
WebKitWebContext* SharedContext() { return internal::SharedWebContext(); }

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
  g_autoptr(GDir) devices = g_dir_open("/dev/dri", 0, nullptr);
  if (!devices) return true;
  bool render_node = false;
  while (const char* entry = g_dir_read_name(devices))
    if (g_str_has_prefix(entry, "renderD")) render_node = true;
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

bool IsWebAddress(const char* uri) {
  g_autofree char* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
  return scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

// The engine's own answer turns any frame's attachment into a download, so a
// hidden frame could send files unseen. Files come from the page itself only;
// a frame shows what it can and nothing else. The page itself that the
// engine cannot show is offered to be saved, as an attachment is: the
// engine's own answer drops it without a word.
gboolean DecideResponse(WebKitResponsePolicyDecision* decision) {
  if (webkit_response_policy_decision_is_main_frame_main_resource(decision)) {
    if (webkit_response_policy_decision_is_mime_type_supported(decision)) return FALSE;
    webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
    return TRUE;
  }
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  g_autofree char* disposition = nullptr;
  bool attachment = headers && soup_message_headers_get_content_disposition(headers, &disposition, nullptr) &&
                    g_ascii_strcasecmp(disposition, "attachment") == 0;
  if (attachment || !webkit_response_policy_decision_is_mime_type_supported(decision))
    webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  else
    webkit_policy_decision_use(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

// The view that StartWebEngine made ahead of the browser control, until the
// control takes it.
GObjectPtr<GtkWidget>& SpareView() {
  static GObjectPtr<GtkWidget> spare;
  return spare;
}

GtkWidget* SpareOrNewView() { return SpareView() ? SpareView().get() : NewView(); }

// What a page asked to open in a new window, loaded in this one when it is
// a web address fetched with GET. The request has no body to replay: a form
// posted to a new window is not turned into a GET here.
void OpenHere(WebKitWebView* view, WebKitURIRequest* request) {
  const char* uri = webkit_uri_request_get_uri(request);
  const char* method = webkit_uri_request_get_http_method(request);
  if (IsWebAddress(uri) && (!method || g_ascii_strcasecmp(method, "GET") == 0)) webkit_web_view_load_uri(view, uri);
}

// A script's window.open asks for the new view at once, with no new-window
// decision before. Only one the user's click started opens, and here: the
// engine already drops those that come without one, and the view's own
// menu item for a new window, which comes without one too, is not offered.
GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer) {
  if (webkit_navigation_action_is_user_gesture(action)) OpenHere(view, webkit_navigation_action_get_request(action));
  return nullptr;
}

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
    // One window only: a link aimed at a new window opens in this one, but
    // only a web address, fetched anew. Loaded into the top page, a
    // javascript: address would run with the top page's origin whatever
    // frame held the link, and data:, file: and the rest are no place a
    // page may send the user to.
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    webkit_policy_decision_ignore(decision);
    OpenHere(view, webkit_navigation_action_get_request(action));
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  return FALSE;
}

void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  // A new page has come: the old one holds nothing any more. A failed load
  // is no end, for the error page has yet to come in its place.
  if (event == WEBKIT_LOAD_COMMITTED) Guards(*self).Settled();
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

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer data) {
  // A navigation that became a download leaves the page as it was: no other
  // page comes.
  if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
    Guards(*static_cast<TWebBrowser*>(data)).Settled();
  // A failed page is no error of the program. The error pages answer first
  // and show theirs; what comes here shows nothing (a load cancelled by
  // Stop, a download).
  return FALSE;
}

void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  Safeguards& guards = Guards(*self);
  guards.ForgetDialog();
  bool not_answering = std::exchange(guards.not_answering, false);
  // Ended for a command that now loads something else.
  if (guards.replacing) return;
  const char* uri = webkit_web_view_get_uri(view);
  std::string address = uri ? uri : "about:blank";
  const char* cause = not_answering                                     ? "страница не отвечала"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "памяти не хватило"
                                                                         : "сбой";
  g_autofree char* escaped = g_markup_escape_text(address.c_str(), -1);
  std::string html =
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Страница перестала работать</title></head>"
      "<body style='font-family:sans-serif;margin:2em'><h2>Страница перестала работать</h2>"
      "<p>Процесс, показывавший страницу, завершился (" + std::string(cause) + ").</p>"
      "<p>Нажмите «Обновить», чтобы загрузить её снова.</p><p><small>" + std::string(escaped) +
      "</small></p></body></html>";
  // Shown in place of the page: Reload loads the page's own address again.
  webkit_web_view_load_alternate_html(view, html.c_str(), address.c_str(), nullptr);
}

// A page may ask for the print dialog once per user action. Without the
// limit a page that asks again as soon as the dialog closes keeps it on the
// screen for good, and the program cannot be closed behind it.
gboolean OnPrint(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  auto* self = static_cast<TWebBrowser*>(data);
  if (!internal::TakePrintTurn(*self)) return TRUE;
  if (PrintDialogSeam* seam = CurrentPrintDialogSeam()) {
    Guarded([&] { seam->Print(); });
    return TRUE;
  }
  // The engine's own dialog, for the operation as set here.
  internal::ProposePrintFile(operation, view);
  return FALSE;
}

gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  Safeguards& guards = Guards(*static_cast<TWebBrowser*>(data));
  // Answered at once: no to a question, nothing to a prompt, and "leave" to
  // a page that asks the user to stay (its own default would be to stay).
  if (guards.dismiss_dialogs) {
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return TRUE;
  }
  guards.KeepDialog(dialog);
  return FALSE;
}

void OnResponsiveChanged(WebKitWebView* view, GParamSpec*, gpointer data) {
  Safeguards& guards = Guards(*static_cast<TWebBrowser*>(data));
  // The engine found the page stuck while a command waits: no need to wait
  // for the probe any longer.
  if (!webkit_web_view_get_is_web_process_responsive(view) && guards.Watching())
    Guarded([&] { guards.GiveUp(); });
}

// Counts the action and lets the page have the event.
gboolean OnUserInput(GtkWidget*, GdkEvent*, gpointer data) {
  BrowserAccess::NoteUserAction(*static_cast<TWebBrowser*>(data));
  return FALSE;
}

}  // namespace

bool internal::TakePrintTurn(TWebBrowser& browser) noexcept {
  Safeguards& guards = Guards(browser);
  if (guards.user_actions <= guards.printed_at) return false;
  guards.printed_at = guards.user_actions;
  return true;
}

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

namespace {

void OnStartAnswered(GObject* view, GAsyncResult* result, gpointer) {
  g_autoptr(GError) error = nullptr;
  g_autoptr(WebKitUserMessage) reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  internal::EndStartUpTurns();
}

}  // namespace

void StartWebEngine() {
  if (SpareView()) return;
  SpareView() = GObjectPtr<GtkWidget>::Retain(NewView());
  // The engine starts a view's web process only for its first request. A
  // message to the page is such a request that loads nothing and runs no
  // script: the process starts now, and boots while the windows are built
  // instead of after the first load is asked for. Nobody in the page takes
  // it: the engine answers with an error once the process has booted, and
  // from then on the building steps stop giving the loop turns for it.
  internal::BeginStartUpTurns();
  webkit_web_view_send_message_to_page(WEBKIT_WEB_VIEW(SpareView().get()), webkit_user_message_new("trundel.start", nullptr),
                                       nullptr, OnStartAnswered, nullptr);
  LetWebEngineRun();
}

TWebBrowser::TWebBrowser(std::string_view name) : Control(name, SpareOrNewView()) {
  // The control holds the spare view now.
  if (SpareView().get() == WidgetOf(*this)) SpareView().reset();
  GtkWidget* view = WidgetOf(*this);
  internal::AttachErrorPages(WEBKIT_WEB_VIEW(view), *this);
  internal::NamePageForScreenReaders(view);
  internal::RelabelScriptDialogs();
  g_signal_connect(view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
  g_signal_connect(view, "print", G_CALLBACK(OnPrint), this);
  // A page's file field opens the engine's own chooser, which is the
  // toolkit's: it too keeps its state in memory.
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest*) -> gboolean {
    internal::KeepFileChooserStateInMemory();
    return FALSE;
  }), nullptr);
  g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view, "notify::is-web-process-responsive", G_CALLBACK(OnResponsiveChanged), this);
  g_signal_connect(view, "button-press-event", G_CALLBACK(OnUserInput), this);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnUserInput), this);
  internal::ConnectSignIn(*this);
  guards_ = std::make_unique<Safeguards>(*this);
  page_tools_ = std::make_unique<internal::PageTools>(*this);
}

TWebBrowser::~TWebBrowser() {
  // No handler may run while the safeguards go: cancelling a download or
  // closing its question must not reach them half gone.
  page_tools_.reset();
  g_signal_handlers_disconnect_by_data(WidgetOf(*this), this);
  guards_.reset();
  webkit_web_view_stop_loading(ViewOf(*this));
}

void TWebBrowser::RunCommand(std::function<void()> command, bool navigates) {
  Safeguards& guards = *guards_;
  guards.EndWatch();
  // A command closes the script dialog on show, and the page gets no other
  // in its place until a new page has come: Stop silences a page that
  // floods the user with dialogs, and a navigation is not held back by them.
  guards.dismiss_dialogs = true;
  guards.CloseDialog();
  if (!webkit_web_view_get_is_web_process_responsive(ViewOf(*this))) {
    guards.EndWebProcess(navigates);
    command();
    guards.ended_at.clear();
    return;
  }
  command();
  guards.Watch(std::move(command), navigates);
}

namespace internal {

unsigned BrowserAccess::UserActions(const TWebBrowser& browser) noexcept { return browser.guards_->user_actions; }
void BrowserAccess::NoteUserAction(TWebBrowser& browser) noexcept { ++browser.guards_->user_actions; }

void BrowserAccess::ReportDownload(TWebBrowser& browser, const FileDownload& download) {
  Guarded([&] {
    if (browser.OnFileDownload) browser.OnFileDownload(browser, download);
  });
}

void SetBrowserFaultSeam(BrowserFaultSeam* seam) { browser_fault_seam = seam; }

std::string AddressToUri(const std::string& utf8) {
  if (!utf8.empty() && utf8[0] == '/') {
    g_autofree char* local = g_filename_from_utf8(utf8.c_str(), -1, nullptr, nullptr, nullptr);
    g_autofree char* uri = g_filename_to_uri(local ? local : utf8.c_str(), nullptr, nullptr);
    if (uri) return uri;
  }
  if (const char* scheme = g_uri_peek_scheme(utf8.c_str())) {
    std::size_t length = std::strlen(scheme);
    // "localhost:8080" is a host and a port, not a scheme and a path.
    bool port_follows = utf8.size() > length + 1 && std::isdigit(static_cast<unsigned char>(utf8[length + 1]));
    if (length > 1 && !port_follows) return utf8;
  }
  return "http://" + utf8;
}

}  // namespace internal

void TWebBrowser::Navigate(const WideString& address) {
  FailIfAsked(BrowserCall::Navigate);
  ++guards_->user_actions;
  std::string uri = internal::AddressToUri(WideToUtf8(address));
  RunCommand([this, uri] { webkit_web_view_load_uri(ViewOf(*this), uri.c_str()); }, true);
}

void TWebBrowser::GoBack() {
  FailIfAsked(BrowserCall::GoBack);
  // Going back with no history silently does nothing: ask first.
  if (!webkit_web_view_can_go_back(ViewOf(*this))) Fail();
  ++guards_->user_actions;
  RunCommand([this] { webkit_web_view_go_back(ViewOf(*this)); }, true);
}

void TWebBrowser::GoForward() {
  FailIfAsked(BrowserCall::GoForward);
  if (!webkit_web_view_can_go_forward(ViewOf(*this))) Fail();
  ++guards_->user_actions;
  RunCommand([this] { webkit_web_view_go_forward(ViewOf(*this)); }, true);
}

void TWebBrowser::Refresh() {
  FailIfAsked(BrowserCall::Refresh);
  ++guards_->user_actions;
  RunCommand([this] {
    // With its process gone the engine reloads a page as it goes back to
    // one, from the disk cache even when stale (bypassing the cache does not
    // change that): the page that held its process is loaded anew instead.
    if (!guards_->ended_at.empty())
      webkit_web_view_load_uri(ViewOf(*this), guards_->ended_at.c_str());
    else
      webkit_web_view_reload(ViewOf(*this));
  }, true);
}

void TWebBrowser::Stop() {
  FailIfAsked(BrowserCall::Stop);
  RunCommand([this] { webkit_web_view_stop_loading(ViewOf(*this)); }, false);
}

WideString TWebBrowser::LocationName() const {
  FailIfAsked(BrowserCall::LocationName);
  const char* title = webkit_web_view_get_title(ViewOf(*this));
  if (title && *title) return Utf8ToWide(title);
  return LocationURL(*this);
}

}  // namespace platform
