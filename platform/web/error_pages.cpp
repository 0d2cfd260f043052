#include "platform/web/error_pages.h"

#include <sys/random.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/dispatch.h"
#include "platform/web/error_page_text.h"
#include "platform/web/page_extension/page_messages.h"
#include "platform/support/gobject_ptr.h"

namespace platform::internal {
namespace {

constexpr char SchemeKey[] = "trundel-error-scheme";
// How long the engine's own early connection to a server waits for it.
constexpr gint64 EarlyConnectionTimeout = 10 * G_USEC_PER_SEC;

// A button that grants something takes no click until this long has passed
// since its page showed or its window came to the front: a click or key
// meant for the page before (a double click a page asked for) never lands
// on it. Security dialogs wait as long. A press made on the page before and
// released here is no click of this page's to the engine.
std::chrono::milliseconds grant_delay{1000};

// A certificate the user may accept by a click on its error page. The token
// is in that page alone: no other page can name it, and it is good for one
// click.
struct CertificateQuestion {
  std::string token;
  std::string address;
  std::string host;
  GObjectPtr<GTlsCertificate> certificate;
};

// 128 bits from the system's random source.
std::string NewToken() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0) throw std::runtime_error("no random bytes for the certificate question");
    filled += static_cast<std::size_t>(got);
  }
  std::string token;
  char hex[3];
  for (unsigned char byte : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", byte);
    token += hex;
  }
  return token;
}

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  return difference == 0;
}

// Whether a load sent on to `target` failed because the engine does not
// follow a redirect there. The engine asks nothing about a server's
// redirect: it fails the load under the target's address, with a policy
// error (data:, a restricted port), an unknown protocol, or an error of no
// domain for a scheme other than http and https (javascript:). A redirect
// to file: never gets here (RefusedLocal below).
bool RefusedAtTop(const std::string& target, const GError* error) {
  if (error->domain == WEBKIT_POLICY_ERROR) return true;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL)) return true;
  const char* scheme = g_uri_peek_scheme(target.c_str());
  return scheme && std::strcmp(scheme, "http") != 0 && std::strcmp(scheme, "https") != 0;
}

std::string UriOf(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri ? uri : "";
}

// The view, for as long as it lives.
struct ViewRef {
  explicit ViewRef(WebKitWebView* view) { g_weak_ref_init(&ref, view); }
  ~ViewRef() { g_weak_ref_clear(&ref); }
  ViewRef(const ViewRef&) = delete;
  ViewRef& operator=(const ViewRef&) = delete;
  GWeakRef ref;
};

// A file: address the page refused to load, as the program's module in the
// web process reported it (platform/web/page_extension/).
//
// A server's redirect of a frame to file: (301 to 308, a chain ending
// there, FILE: or file://host/ alike) ends the web process, with the
// sandbox on or off (2.50). The web process itself refuses the redirect
// (an http origin may not show a local file): it cancels the load
// (WebKitNetworkError 302) and reports the failure to this process with the
// file: address in it. This process takes a file: address from a web
// process that was never given one to load for a forged message: it logs
// "Received an invalid message 'WebPageProxy_DidFailProvisionalLoadForFrame'",
// kills the process (SIGKILL, from the message's dispatch) and reports a
// crash. Nothing reaches the program before: no navigation decision for the
// redirect, no "sent-request" with the redirected response, no
// WEBKIT_LOAD_REDIRECTED, and no "send-request" in the web process either
// (the refusal comes before it). The file is never read. What does come
// first is the refusal's console message in the web process, which the
// module sends on to the view ahead of the failure, on the same connection.
//
// The page shown in place of the crash's comes in a fresh web process, with
// what that does to the history (stopped_page_history.cpp).
//
// The same message comes when a page's image or link names a local file,
// and the process lives on: the view asks the module whether it is still
// there, and only a note left unanswered names the cause of a crash.
struct RefusedLocal {
  std::string target;
  bool answered = false;
};

// Reloads once the engine's network process holds the certificate just
// accepted. The context sends it there directly, while the reload gets there
// through the page's process; under load the reload can come first and meet
// the refusal again, for the certificate's question to stay. A question put
// to the network process on the context's own channel is answered only after
// what was sent before it: the reload waits for that answer.
void ReloadWhenAccepted(WebKitWebView* view) {
  auto owned = std::make_unique<ViewRef>(view);
  webkit_website_data_manager_fetch(
      webkit_web_view_get_website_data_manager(view), WEBKIT_WEBSITE_DATA_HSTS_CACHE, nullptr,
      [](GObject* manager, GAsyncResult* result, gpointer data) {
        std::unique_ptr<ViewRef> held(static_cast<ViewRef*>(data));
        GList* found = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(manager), result, nullptr);
        g_list_free_full(found, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
        auto view = GObjectPtr<GObject>::Adopt(static_cast<GObject*>(g_weak_ref_get(&held->ref)));
        if (view) webkit_web_view_reload(WEBKIT_WEB_VIEW(view.get()));
      },
      owned.release());
}

}  // namespace

struct ErrorPages::State {
  ~State() { Unwatch(); }

  // Shows the page in place of the failed one. From the failure's own
  // signal the engine keeps the failed address in the history, where the
  // error page takes its place: Reload and Forward retry the real address.
  void Show(WebKitWebView* view, const std::string& address, const FailurePage& page) {
    arriving = true;
    showing = false;
    shown_address = address;
    webkit_web_view_load_alternate_html(view, FailurePageHtml(page).c_str(), address.c_str(), nullptr);
  }

  // A navigation the program starts is preceded by the engine's own
  // connection to the server, made ahead while the page's process gets
  // ready. When that connection meets a certificate the engine refuses, the
  // engine cancels it; the navigation's request, arriving before the
  // cancellation has gone through, takes that same connection over and
  // fails as cancelled (G_IO_ERROR_CANCELLED), though nobody stopped it.
  // The engine's early connection also gives up by itself, ten seconds on,
  // on a server that never finishes the handshake, and the load ends
  // cancelled in the same way: that is a server not answering, and is shown
  // as one. A refused certificate cancels it within its handshake, well
  // before.
  //
  // Such a load is loaded once more, unseen, by Reload, which connects
  // afresh without an early connection: the real answer (the page or its
  // certificate's question) comes in its place. The failed address is put
  // in the view first, as an empty page, for Reload to load it.
  bool CancelledEarly(const std::string& address, const GError* error) const {
    bool early = g_get_monotonic_time() - started_at < EarlyConnectionTimeout / 2;
    return g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) && early && address != retried_address;
  }
  void LoadAgain(WebKitWebView* view, const std::string& address) {
    retried_address = address;
    retrying = true;
    arriving = showing = false;
    shown_address = address;
    hide_finish = true;  // the cancelled load's end
    webkit_web_view_load_alternate_html(view, "", address.c_str(), nullptr);
  }

  // True when the navigation is the unseen reload and goes no further.
  bool TakeReload(const char* uri) {
    if (!reloading || !uri || shown_address != uri) return false;
    reloading = false;
    reloaded = true;
    return true;
  }

  // False when the event is the engine's alone and goes no further.
  bool LoadChanged(WebKitWebView* view, WebKitLoadEvent event) {
    std::string uri = UriOf(view);
    // The top page asked for, until it commits.
    if (event == WEBKIT_LOAD_STARTED) provisional_address = uri;
    if (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED) provisional_address.clear();
    if (event == WEBKIT_LOAD_FINISHED && std::exchange(hide_finish, false)) return false;
    // The empty page the unseen reload starts from.
    if (retrying && uri == shown_address) {
      if (event == WEBKIT_LOAD_FINISHED) {
        retrying = false;
        reloading = true;
        webkit_web_view_reload(view);
      }
      return false;
    }
    if (event == WEBKIT_LOAD_STARTED) {
      if (arriving && uri == shown_address) return true;
      // Another load: whatever the last error page offered is gone with it.
      arriving = showing = retrying = reloading = false;
      // Loaded again once per navigation: the unseen reload is still the
      // navigation it repeats.
      if (!std::exchange(reloaded, false)) retried_address.clear();
      question.reset();
      started_address = uri;
      started_at = g_get_monotonic_time();
      return true;
    }
    if (event == WEBKIT_LOAD_FINISHED) return true;
    if (event != WEBKIT_LOAD_COMMITTED) return true;
    if (arriving) {
      arriving = false;
      showing = uri == shown_address;
      if (showing) Arm(view);
      return true;
    }
    // A direct load of a port the engine never connects to commits an empty
    // page and reports no failure at all. The empty page is no page the user
    // asked for: its commit and its end are not reported, and the error page
    // arrives as any other would.
    std::string started = std::exchange(started_address, std::string());
    if (uri != "about:blank" || started.empty() || started == "about:blank") return true;
    Show(view, started, DescribeBlockedPort(started));
    hide_finish = true;
    return false;
  }

  void RefusedLocalLoad(WebKitWebView* view, const char* target) {
    refused_local = std::make_shared<RefusedLocal>(RefusedLocal{target, false});
    auto note = std::make_unique<std::weak_ptr<RefusedLocal>>(refused_local);
    webkit_web_view_send_message_to_page(
        view, webkit_user_message_new(page_messages::StillThere, nullptr), nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::weak_ptr<RefusedLocal>> held(static_cast<std::weak_ptr<RefusedLocal>*>(data));
          g_autoptr(GError) error = nullptr;
          g_autoptr(WebKitUserMessage) reply =
              webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
          if (!reply) return;  // the process is gone, or it has no module
          if (std::shared_ptr<RefusedLocal> refused = held->lock()) refused->answered = true;
        },
        note.release());
  }

  // True when the web process ended for a refused redirect to a file, whose
  // page is then shown in place of the crash's.
  bool ProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason) {
    std::shared_ptr<RefusedLocal> refused = std::exchange(refused_local, nullptr);
    if (reason != WEBKIT_WEB_PROCESS_CRASHED || !refused || refused->answered) return false;
    // The engine's own error for the refusal.
    g_autoptr(GError) error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "");
    loading_address.clear();
    // The top page was on its way: it stands under the address asked for,
    // as any refused redirect does. Otherwise a frame of the page on show
    // was sent there.
    if (!provisional_address.empty()) {
      const std::string asked = std::exchange(provisional_address, std::string());
      Show(view, asked, DescribeRefusedRedirect(asked, refused->target, error));
    } else {
      const std::string address = UriOf(view);
      Show(view, address, DescribeRefusedFrameRedirect(address, refused->target));
    }
    return true;
  }

  bool Failed(WebKitWebView* view, const char* failing_uri, const GError* error) {
    std::string address = failing_uri ? failing_uri : UriOf(view);
    // A web process that has shown a local page may name files to this
    // one, which then ends nothing: the refused redirect to a file fails as
    // cancelled, under the file's address, which the module reported just
    // before.
    if (refused_local && refused_local->target == address &&
        g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
      refused_local.reset();
      const std::string asked = std::exchange(loading_address, std::string());
      if (!asked.empty() && asked != address) {
        Show(view, asked, DescribeRefusedRedirect(asked, address, error));
        return true;
      }
    }
    if (ShowsNoPage(error)) return false;
    // Before the refused redirect's check, which would use up the address
    // asked for: the reload asks for it again.
    if (CancelledEarly(address, error)) {
      LoadAgain(view, address);
      return true;
    }
    // A redirect the engine refused fails under the refused address. The
    // error page stands under the address asked for instead: shown under
    // the refused one, the history would hold it, and a reload is no
    // redirect, which the engine lets load (a data: page as the top page).
    const std::string asked = std::exchange(loading_address, std::string());
    if (!asked.empty() && asked != address && RefusedAtTop(address, error)) {
      Show(view, asked, DescribeRefusedRedirect(asked, address, error));
      return true;
    }
    Show(view, address, DescribeLoadFailure(address, error));
    return true;
  }

  void CertificateFailed(WebKitWebView* view, const char* failing_uri, GTlsCertificate* certificate,
                         GTlsCertificateFlags flags) {
    std::string address = failing_uri ? failing_uri : UriOf(view);
    auto asked = std::make_unique<CertificateQuestion>();
    asked->token = NewToken();
    asked->address = address;
    asked->host = HostOf(address);
    asked->certificate = GObjectPtr<GTlsCertificate>::Retain(certificate);
    FailurePage page = DescribeCertificateFailure(address, certificate, flags, ContinuePrefix + asked->token);
    Show(view, address, page);
    // The error page's own start keeps the question; any other load drops it.
    question = std::move(asked);
  }

  // The grant buttons of the page now shown wait again from now.
  void Arm(WebKitWebView* view) {
    armed_at = g_get_monotonic_time();
    WatchFront(view);
  }

  // A window that comes back to the front arms the page anew: what the
  // user did to get it there was not aimed at the page.
  void WatchFront(WebKitWebView* view) {
    GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(top) || top == front) return;
    Unwatch();
    front = top;
    g_object_add_weak_pointer(G_OBJECT(front), reinterpret_cast<gpointer*>(&front));
    front_handler = g_signal_connect(front, "notify::is-active", G_CALLBACK(+[](GtkWindow* window, GParamSpec*,
                                                                                 gpointer data) {
      if (gtk_window_is_active(window)) static_cast<State*>(data)->armed_at = g_get_monotonic_time();
    }), this);
  }
  void Unwatch() {
    if (!front) return;
    g_signal_handler_disconnect(front, front_handler);
    g_object_remove_weak_pointer(G_OBJECT(front), reinterpret_cast<gpointer*>(&front));
    front = nullptr;
  }

  // Whether a click now comes late enough after the page showed.
  bool Armed() const {
    return g_get_monotonic_time() >=
           armed_at + std::chrono::duration_cast<std::chrono::microseconds>(grant_delay).count();
  }

  // A navigation to the error pages' own address. Only a click on a link
  // of the error page now shown counts; anything else does nothing.
  void Act(WebKitWebView* view, WebKitNavigationAction* action, const std::string& target) {
    bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                   webkit_navigation_action_is_user_gesture(action);
    if (!clicked || !showing || UriOf(view) != shown_address) return;
    if (target == ReloadAction) {
      webkit_web_view_reload(view);
      return;
    }
    std::string prefix = ContinuePrefix;
    if (!question || target.compare(0, prefix.size(), prefix) != 0 || !Armed()) return;
    if (question->address != shown_address || !SameText(target.substr(prefix.size()), question->token)) return;
    std::unique_ptr<CertificateQuestion> answered = std::move(question);
    // For this host and this run only: the context keeps it in memory.
    webkit_web_context_allow_tls_certificate_for_host(webkit_web_view_get_context(view), answered->certificate.get(),
                                                      answered->host.c_str());
    ReloadWhenAccepted(view);
  }

  bool arriving = false;  // an error page is on its way
  bool hide_finish = false;
  bool showing = false;   // the error page for shown_address is the page on show
  bool retrying = false;  // the empty page for the unseen reload is on its way
  bool reloading = false;  // the unseen reload is asked for
  bool reloaded = false;  // the unseen reload is on its way
  std::string retried_address;  // loaded again in this navigation
  gint64 started_at = 0;  // the last load's start, in microseconds
  std::string shown_address;
  std::string started_address;
  // The address of the last navigation the engine asked about: a load that
  // fails under another one was sent on there by the server.
  std::string loading_address;
  std::unique_ptr<CertificateQuestion> question;
  std::string provisional_address;  // the top page's load started there and has not committed
  std::shared_ptr<RefusedLocal> refused_local;  // the last one the module reported
  gint64 armed_at = 0;  // when the page showed or its window came to the front
  GtkWidget* front = nullptr;  // the window watched for that, while it lives
  gulong front_handler = 0;
};

namespace {

// Nothing is ever loaded from the error pages' own addresses: their
// navigations are answered before they start, and any other request (an
// image, a frame) fails.
void RegisterScheme(WebKitWebContext* context) {
  if (g_object_get_data(G_OBJECT(context), SchemeKey)) return;
  g_object_set_data(G_OBJECT(context), SchemeKey, GINT_TO_POINTER(1));
  webkit_web_context_register_uri_scheme(
      context, ErrorPageScheme,
      [](WebKitURISchemeRequest* request, gpointer) {
        g_autoptr(GError) error = g_error_new_literal(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "");
        webkit_uri_scheme_request_finish_error(request, error);
      },
      nullptr, nullptr);
}

}  // namespace

ErrorPages::ErrorPages(WebKitWebView* view) : view_(view), state_(std::make_unique<State>()) {
  RegisterScheme(webkit_web_view_get_context(view));
}

ErrorPages::~ErrorPages() = default;

bool ErrorPages::DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return false;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // The unseen reload: the program heard of the navigation it repeats.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    bool taken = false;
    Guarded([&] { taken = state_->TakeReload(uri); });
    if (taken) {
      webkit_policy_decision_use(decision);
      return true;
    }
  }
  if (!HasScheme(uri, ErrorPageScheme)) {
    // The engine asks about some redirects too (to an unknown scheme): the
    // address asked for stays the one before.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !webkit_navigation_action_is_redirect(action))
      state_->loading_address = uri ? uri : "";
    return false;
  }
  webkit_policy_decision_ignore(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) Guarded([&] { state_->Act(view_, action, uri); });
  return true;
}

bool ErrorPages::LoadChanged(WebKitLoadEvent event) {
  bool reported = true;
  Guarded([&] { reported = state_->LoadChanged(view_, event); });
  return reported;
}

bool ErrorPages::LoadFailed(const char* failing_uri, const GError* error) {
  bool shown = false;
  Guarded([&] { shown = state_->Failed(view_, failing_uri, error); });
  return shown;
}

bool ErrorPages::MessageReceived(WebKitUserMessage* message) {
  if (std::strcmp(webkit_user_message_get_name(message), page_messages::RefusedLocal) != 0) return false;
  GVariant* parameters = webkit_user_message_get_parameters(message);
  if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) return true;
  Guarded([&] { state_->RefusedLocalLoad(view_, g_variant_get_string(parameters, nullptr)); });
  return true;
}

bool ErrorPages::ProcessEnded(WebKitWebProcessTerminationReason reason) {
  bool shown = false;
  Guarded([&] { shown = state_->ProcessEnded(view_, reason); });
  return shown;
}

void ErrorPages::CertificateFailed(const char* failing_uri, GTlsCertificate* certificate, GTlsCertificateFlags flags) {
  Guarded([&] { state_->CertificateFailed(view_, failing_uri, certificate, flags); });
}

void SetGrantDelay(std::chrono::milliseconds delay) { grant_delay = delay; }

bool HasScheme(const char* uri, const char* scheme) {
  const char* found = uri ? g_uri_peek_scheme(uri) : nullptr;
  return found && std::strcmp(found, scheme) == 0;
}

}  // namespace platform::internal
