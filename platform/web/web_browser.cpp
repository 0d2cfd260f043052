#include "platform/web_browser.h"

#include <webkit2/webkit2.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/web/downloads.h"
#include "platform/web/error_page_text.h"
#include "platform/web/error_pages.h"
#include "platform/web/form_resend.h"
#include "platform/web/mail_links.h"
#include "platform/support/address_display.h"
#include "platform/support/file_chooser_settings.h"
#include "platform/support/gobject_ptr.h"
#include "platform/web/page_accessibility.h"
#include "platform/web/page_encoding.h"
#include "platform/web/page_tools.h"
#include "platform/web/picker_windows.h"
#include "platform/web/print_file.h"
#include "platform/access/print_dialog_access.h"
#include "platform/web/script_dialog_labels.h"
#include "platform/web/script_dialogs.h"
#include "platform/web/sign_in_schemes.h"
#include "platform/web/start_up_turns.h"
#include "platform/web/stopped_page_history.h"
#include "platform/web/stuck_page_watch.h"
#include "platform/web/user_action_turns.h"
#include "platform/access/web_browser_access.h"
#include "platform/web/web_context.h"
#include "platform/web/web_sign_in.h"
#include "platform/access/widget_access.h"

namespace platform {

using internal::BrowserAccess;
using internal::BrowserCall;

// The engine's features of one control, which the control hands the view's
// signals to.
struct TWebBrowser::Parts {
  explicit Parts(TWebBrowser& browser)
      : view(ViewOf(browser)),
        history(view),
        dialogs(view),
        watch(view, dialogs),
        error_pages(view),
        sign_in(browser, turns),
        downloads(browser, turns),
        page_tools(browser, turns),
        encoding(view),
        resend(
            view, turns, [&browser](WebKitPolicyDecision* decision) { Resend(browser, decision); },
            [&browser] { KeepPage(browser); }),
        pickers(browser, turns) {}

  // What a command started has come about.
  void Settled() {
    dialogs.NewPage();
    watch.End();
  }

  static void Connect(TWebBrowser& browser);
  // The user's answers to the question before a form is sent again.
  static void Resend(TWebBrowser& browser, WebKitPolicyDecision* decision);
  static void KeepPage(TWebBrowser& browser);
  // The parts of the control that a handler was connected for.
  static Parts& Of(gpointer data) { return *static_cast<TWebBrowser*>(data)->parts_; }

  WebKitWebView* view;
  internal::StoppedPageHistory history;
  // What the user did to the page or with the commands, which the page may
  // spend on one dialog of each kind.
  internal::UserActionTurns turns;
  internal::ScriptDialogs dialogs;
  internal::StuckPageWatch watch;
  internal::ErrorPages error_pages;
  internal::WebSignIn sign_in;
  Downloads downloads;
  // The page's own keys, find and zoom, and its context menu.
  internal::PageTools page_tools;
  // The encoding of text that declares none.
  internal::PageEncoding encoding;
  internal::FormResend resend;
  // Last, so that the windows the page opened go first.
  internal::PickerWindows pickers;
};

bool internal::IsWebAddress(const char* uri) {
  g_autofree char* scheme = uri ? g_uri_parse_scheme(uri) : nullptr;
  return scheme && (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0);
}

namespace {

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

using internal::IsWebAddress;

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


// Shown in place of a page whose web process ended on its own or was ended
// for not answering, with no command to follow.
void ShowStoppedPage(WebKitWebView* view, WebKitWebProcessTerminationReason reason, bool not_answering) {
  const char* uri = webkit_web_view_get_uri(view);
  std::string address = uri ? uri : "about:blank";
  using internal::StopCause;
  StopCause cause = not_answering                                       ? StopCause::NotAnswering
                    : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? StopCause::OutOfMemory
                                                                         : StopCause::Crash;
  std::string html = internal::FailurePageHtml(internal::DescribeStoppedPage(address, cause));
  // Shown in place of the page: Reload loads the page's own address again.
  webkit_web_view_load_alternate_html(view, html.c_str(), address.c_str(), nullptr);
}

// The control's own answer to a navigation or a new window.
// The page read again in another encoding is no navigation to the program.
gboolean DecidePolicy(TWebBrowser& browser, WebKitWebView* view, WebKitPolicyDecision* decision,
                      WebKitPolicyDecisionType type, const internal::PageEncoding& encoding) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    WideString url = Utf8ToWide(uri ? uri : "");
    if (!encoding.ReadingAgain(uri))
      Guarded([&] {
        if (browser.OnBeforeNavigate) browser.OnBeforeNavigate(browser, url);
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

// A page may ask for the print dialog once per user action, as Ctrl+P does.
gboolean Print(WebKitWebView* view, WebKitPrintOperation* operation, internal::UserActionTurns& turns) {
  if (!turns.Take(internal::UserActionTurns::Use::Print)) return TRUE;
  if (PrintDialogSeam* seam = CurrentPrintDialogSeam()) {
    Guarded([&] { seam->Print(); });
    return TRUE;
  }
  // The engine's own dialog, for the operation as set here.
  internal::ProposePrintFile(operation, view);
  return FALSE;
}

TWebBrowser& BrowserOf(gpointer data) { return *static_cast<TWebBrowser*>(data); }

}  // namespace

// Each of the view's signals is connected here, once, and its handler hands
// it to the features in the order written in it. The order matters:
// - a mail address and the error pages' own addresses are answered before
//   the program hears of a navigation: no before-navigate for a load that
//   does not happen;
// - the error pages see a load's events first and may swallow one (the
//   empty page that a blocked port commits), and then the program's events
//   do not fire; a failure they show a page for goes no further;
// - a key or a click is counted as the user's action before the page's own
//   keys act on it, so that a Ctrl+P has been counted when it asks to print.
// The downloads come from the web context, not from the view (downloads.cpp).
void TWebBrowser::Parts::Connect(TWebBrowser& browser) {
  GtkWidget* view = WidgetOf(browser);
  using Decision = WebKitPolicyDecision*;
  using DecisionType = WebKitPolicyDecisionType;
  g_signal_connect(view, "decide-policy", G_CALLBACK(+[](WebKitWebView* view, Decision decision, DecisionType type,
                                                         gpointer data) -> gboolean {
    Parts& own = Of(data);
    own.encoding.DecidePolicy(decision, type);
    if (internal::DecideMailAddress(decision, type, own.turns)) return TRUE;
    if (own.error_pages.DecidePolicy(decision, type)) return TRUE;
    // Asked about before the program hears of the navigation.
    if (own.resend.DecidePolicy(decision, type)) return TRUE;
    return DecidePolicy(BrowserOf(data), view, decision, type, own.encoding);
  }), &browser);
  // A script's window.open asks for the new view at once, with no new-window
  // decision before. One the user's click started opens as a window of its
  // own, which the page can talk to through window.opener (a picker that
  // hands a choice back); the engine already drops those that come without
  // a click, and the view's own menu item for a new window is not offered.
  g_signal_connect(view, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction* action,
                                                  gpointer data) -> GtkWidget* {
    GtkWidget* opened = nullptr;
    Guarded([&] { opened = Of(data).pickers.Create(action); });
    return opened;
  }), &browser);
  g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    Parts& own = Of(data);
    if (event == WEBKIT_LOAD_COMMITTED) own.history.Committed();
    if (!own.error_pages.LoadChanged(event)) {
      g_signal_stop_emission_by_name(view, "load-changed");
      return;
    }
    TWebBrowser& self = BrowserOf(data);
    // A new page has come: the old one holds nothing any more. A failed
    // load is no end, for the error page has yet to come in its place.
    if (event == WEBKIT_LOAD_COMMITTED) {
      own.Settled();
      own.sign_in.Committed();
      own.resend.Committed();
    }
    // The page a command loaded is there. A navigation that turns into a
    // download commits nothing, and the engine may end it before it reports
    // the download.
    if (event == WEBKIT_LOAD_COMMITTED) own.turns.CommandArrived();
    // The downloads so far are the page's before.
    if (event == WEBKIT_LOAD_STARTED) own.downloads.NewPage();
    own.encoding.LoadChanged(event);
    // The page read again in another encoding: the user sees one load, and
    // the address it is at goes into the program's history once.
    bool again = own.encoding.ReadingAgain();
    // The server has answered and the page starts to arrive: the first
    // moment at which the view names the new location.
    if (event == WEBKIT_LOAD_COMMITTED && !again)
      Guarded([&] {
        if (self.OnDownloadBegin) self.OnDownloadBegin(self);
      });
    // Finished also follows a failed load.
    if (event == WEBKIT_LOAD_FINISHED && !again)
      Guarded([&] {
        if (self.OnDownloadComplete) self.OnDownloadComplete(self);
      });
  }), &browser);
  g_signal_connect(view, "resource-load-started", G_CALLBACK(+[](WebKitWebView*, WebKitWebResource* resource,
                                                                 WebKitURIRequest* request, gpointer data) {
    Of(data).encoding.ResourceLoadStarted(resource, request);
  }), &browser);
  g_signal_connect(view, "load-failed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar* failing_uri,
                                                       GError* error, gpointer data) -> gboolean {
    Parts& own = Of(data);
    // The load that carried a sign-in answer lost its connection: it goes
    // again, before any error page is shown for it.
    if (own.sign_in.LoadAgain(failing_uri, error)) return TRUE;
    // A failed page is no error of the program: the error pages show theirs.
    if (own.error_pages.LoadFailed(failing_uri, error)) return TRUE;
    // What comes here shows nothing (a load cancelled by Stop, a download).
    // A navigation that became a download leaves the page as it was: no
    // other page comes.
    if (g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      own.Settled();
    return FALSE;
  }), &browser);
  g_signal_connect(view, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, gchar* failing_uri, GTlsCertificate* certificate,
                                  GTlsCertificateFlags flags, gpointer data) -> gboolean {
                     Of(data).error_pages.CertificateFailed(failing_uri, certificate, flags);
                     return TRUE;
                   }), &browser);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(+[](WebKitWebView* view,
                                                                  WebKitWebProcessTerminationReason reason,
                                                                  gpointer data) {
    Parts& own = Of(data);
    own.dialogs.Forget();
    own.history.Ended();
    bool not_answering = own.watch.TakeNotAnswering();
    // Ended for a command that now loads something else.
    if (own.watch.Replacing()) return;
    // Ended by the engine for a redirect to a file, which has a page of its
    // own (error_pages.cpp).
    if (!not_answering && own.error_pages.ProcessEnded(reason)) return;
    ShowStoppedPage(view, reason, not_answering);
  }), &browser);
  g_signal_connect(view, "user-message-received", G_CALLBACK(+[](WebKitWebView*, WebKitUserMessage* message,
                                                                  gpointer data) -> gboolean {
    return Of(data).error_pages.MessageReceived(message);
  }), &browser);
  g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView* view, WebKitPrintOperation* operation,
                                                 gpointer data) -> gboolean {
    return Print(view, operation, Of(data).turns);
  }), &browser);
  // A page's file field opens the engine's own chooser, which is the
  // toolkit's: it too keeps its state in memory.
  g_signal_connect(view, "run-file-chooser", G_CALLBACK(+[](WebKitWebView*, WebKitFileChooserRequest*) -> gboolean {
    internal::KeepFileChooserStateInMemory();
    return FALSE;
  }), &browser);
  g_signal_connect(view, "script-dialog", G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog,
                                                         gpointer data) -> gboolean {
    return Of(data).dialogs.Asked(dialog);
  }), &browser);
  g_signal_connect(view, "notify::is-web-process-responsive",
                   G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer data) {
                     internal::StuckPageWatch& watch = Of(data).watch;
                     // The engine found the page stuck while a command waits:
                     // no need to wait for the question's answer any longer.
                     if (!webkit_web_view_get_is_web_process_responsive(view) && watch.Watching())
                       Guarded([&] { watch.GiveUp(); });
                   }), &browser);
  g_signal_connect(view, "notify::title", G_CALLBACK(+[](WebKitWebView* view, GParamSpec*, gpointer) {
    internal::NameAfterTitle(view);
  }), &browser);
  g_signal_connect(view, "button-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* event,
                                                              gpointer data) -> gboolean {
    Parts& own = Of(data);
    own.turns.NoteUserAction();
    bool handled = false;
    Guarded([&] { handled = own.page_tools.ButtonPressed(*event); });
    return handled;
  }), &browser);
  // A key the page leaves comes here a second time, from the engine.
  g_signal_connect(view, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
    Parts& own = Of(data);
    own.turns.NoteKeyPress(event->time, event->hardware_keycode);
    bool handled = false;
    Guarded([&] { handled = own.page_tools.KeyPressed(*event); });
    return handled;
  }), &browser);
  g_signal_connect(view, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* event, gpointer data) -> gboolean {
    bool handled = false;
    Guarded([&] { handled = Of(data).page_tools.Scrolled(*event); });
    return handled;
  }), &browser);
  g_signal_connect(view, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*,
                                                        WebKitHitTestResult*, gpointer data) -> gboolean {
    Guarded([&] {
      Of(data).page_tools.ContextMenu(menu);
      Of(data).encoding.AddToMenu(menu);
    });
    return FALSE;
  }), &browser);
  g_signal_connect(view, "authenticate", G_CALLBACK(+[](WebKitWebView*, WebKitAuthenticationRequest* request,
                                                        gpointer data) -> gboolean {
    Of(data).sign_in.Authenticate(request);
    return TRUE;
  }), &browser);
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
    Guarded([&] { Of(data).sign_in.ViewDestroyed(); });
  }), &browser);
}

void TWebBrowser::Parts::Resend(TWebBrowser& browser, WebKitPolicyDecision* decision) {
  DecidePolicy(browser, ViewOf(browser), decision, WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION,
               browser.parts_->encoding);
}

// The command ends as Stop's does, with the page as it was: the program
// hears that the load is over.
void TWebBrowser::Parts::KeepPage(TWebBrowser& browser) {
  browser.parts_->watch.End();
  Guarded([&] {
    if (browser.OnDownloadComplete) browser.OnDownloadComplete(browser);
  });
}

void PrepareWebEngine(std::string_view home_address) {
  // Even under the NEVER policy the engine sets up its GPU buffer-sharing
  // renderer (an EGL display, on llvmpipe here) when it makes its first web
  // context, which costs 100 to 200 ms at every start; it reads this
  // variable once, then. A value the user set stands. The engine's own
  // processes and what the shell starts inherit it, on the same machine.
  if (DrawWithoutGL()) g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  internal::PrepareSandbox();
  internal::ChooseSignInSchemes(home_address);
}

void StartWebEngineNetwork() {
  // The network process keeps the mask it was started with. Where the
  // folders keep their files private themselves (their default ACL), it
  // gets the user's own mask: what it writes elsewhere, the downloads, is
  // the user's to set. Asking makes the folders, before the context does.
  std::optional<internal::PrivateFileMask> mask;
  if (!internal::WebsiteDataFilesArePrivate()) mask.emplace();
  SharedContext();
}

void CheckWebEngineSandbox() { internal::CheckSandbox(); }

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
  // The engine's web process is started here (and its network process,
  // unless StartWebEngineNetwork did), and keeps the mask it was started
  // with: the private one only where the folders cannot keep their files
  // private themselves.
  std::optional<internal::PrivateFileMask> mask;
  if (!internal::WebsiteDataFilesArePrivate()) mask.emplace();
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

TWebBrowser::TWebBrowser(std::string_view name) : TWebBrowser(name, SpareOrNewView()) {
  // The control holds the spare view now.
  if (SpareView().get() == WidgetOf(*this)) SpareView().reset();
}

TWebBrowser::TWebBrowser(std::string_view name, internal::NewWidget new_view) : Control(name, new_view) {
  internal::NamePageForScreenReaders(ViewOf(*this));
  internal::RelabelScriptDialogs();
  parts_ = std::make_unique<Parts>(*this);
  Parts::Connect(*this);
}

TWebBrowser::~TWebBrowser() {
  // No handler may run while the parts go: cancelling a download or closing
  // its question must not reach them half gone.
  g_signal_handlers_disconnect_by_data(WidgetOf(*this), this);
  parts_.reset();
  webkit_web_view_stop_loading(ViewOf(*this));
}

void TWebBrowser::RunCommand(std::function<void()> command, bool navigates) {
  parts_->encoding.CommandGiven();
  internal::StuckPageWatch& watch = parts_->watch;
  watch.End();
  parts_->dialogs.SilenceUntilNewPage();
  if (!webkit_web_view_get_is_web_process_responsive(ViewOf(*this))) {
    watch.EndWebProcess(navigates);
    command();
    watch.CommandFollowed();
    return;
  }
  command();
  watch.Watch(std::move(command), navigates);
}

namespace internal {

void BrowserAccess::ReportDownload(TWebBrowser& browser, const FileDownload& download) {
  Guarded([&] {
    if (browser.OnFileDownload) browser.OnFileDownload(browser, download);
  });
}

std::unique_ptr<TWebBrowser> BrowserAccess::OverView(GtkWidget* view) {
  // Owned at once by the pointer that the private constructor allows only here.
  return std::unique_ptr<TWebBrowser>(new TWebBrowser("PickerBrowser", view));
}

void BrowserAccess::OpenedByClick(TWebBrowser& browser, std::string uri) {
  browser.parts_->turns.NoteCommand(std::move(uri));
}

bool BrowserAccess::CanStep(const TWebBrowser& browser, int direction) {
  return browser.parts_->history.Step(direction) != nullptr;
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
  std::string uri = internal::AddressToUri(WideToUtf8(address));
  parts_->turns.NoteCommand(uri);
  RunCommand([this, uri] { webkit_web_view_load_uri(ViewOf(*this), uri.c_str()); }, true);
}

namespace {

// An entry of the history, for as long as a command that goes there may be
// carried out again (stuck_page_watch.h).
std::shared_ptr<GObjectPtr<WebKitBackForwardListItem>> HeldEntry(WebKitBackForwardListItem* item) {
  return std::make_shared<GObjectPtr<WebKitBackForwardListItem>>(internal::HoldEntry(item));
}

}  // namespace

void TWebBrowser::GoBack() {
  FailIfAsked(BrowserCall::GoBack);
  // Going back with no history silently does nothing: ask first.
  WebKitBackForwardListItem* back = parts_->history.Step(-1);
  if (!back) Fail();
  // Named, so that only the way there spends the command's turn, never a
  // way of the page's own decided while it is under way.
  parts_->turns.NoteCommand(webkit_back_forward_list_item_get_uri(back));
  RunCommand([this, entry = HeldEntry(back)] {
    webkit_web_view_go_to_back_forward_list_item(ViewOf(*this), entry->get());
  }, true);
}

void TWebBrowser::GoForward() {
  FailIfAsked(BrowserCall::GoForward);
  WebKitBackForwardListItem* forward = parts_->history.Step(+1);
  if (!forward) Fail();
  parts_->turns.NoteCommand(webkit_back_forward_list_item_get_uri(forward));
  RunCommand([this, entry = HeldEntry(forward)] {
    webkit_web_view_go_to_back_forward_list_item(ViewOf(*this), entry->get());
  }, true);
}

void TWebBrowser::Refresh() {
  FailIfAsked(BrowserCall::Refresh);
  const char* shown = webkit_web_view_get_uri(ViewOf(*this));
  parts_->turns.NoteCommand(shown ? shown : "");
  RunCommand([this] {
    // With its process gone the engine reloads a page as it goes back to
    // one, from the disk cache even when stale (bypassing the cache does not
    // change that): the page that held its process is loaded anew instead.
    const std::string& ended_at = parts_->watch.EndedAt();
    if (!ended_at.empty())
      webkit_web_view_load_uri(ViewOf(*this), ended_at.c_str());
    else
      webkit_web_view_reload(ViewOf(*this));
  }, true);
}

void TWebBrowser::Stop() {
  FailIfAsked(BrowserCall::Stop);
  RunCommand(
      [this] {
        webkit_web_view_stop_loading(ViewOf(*this));
        parts_->turns.CommandArrived();
        parts_->downloads.StopPage();
      },
      false);
}

WideString TWebBrowser::LocationName() const {
  FailIfAsked(BrowserCall::LocationName);
  const char* title = webkit_web_view_get_title(ViewOf(*this));
  if (title && *title) return Utf8ToWide(title);
  const char* uri = webkit_web_view_get_uri(ViewOf(*this));
  return Utf8ToWide(internal::ShownAddress(uri ? uri : "", internal::ShownCharacters::CodePage));
}

WideString AddressAsShown(const WideString& address) {
  return Utf8ToWide(internal::ShownAddress(WideToUtf8(address), internal::ShownCharacters::CodePage));
}

}  // namespace platform
