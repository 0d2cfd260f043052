#include "platform/web/web_sign_in.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/dispatch.h"
#include "platform/support/address_display.h"
#include "platform/support/gobject_ptr.h"
#include "platform/dialogs/sign_in_dialog.h"
#include "platform/web/user_action_turns.h"
#include "platform/access/web_browser_access.h"
#include "platform/web_browser.h"

namespace platform::internal {
namespace {

bool AsksForPassword(WebKitAuthenticationScheme scheme) {
  switch (scheme) {
    case WEBKIT_AUTHENTICATION_SCHEME_DEFAULT:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC:
    case WEBKIT_AUTHENTICATION_SCHEME_HTTP_DIGEST:
    case WEBKIT_AUTHENTICATION_SCHEME_HTML_FORM:
    case WEBKIT_AUTHENTICATION_SCHEME_NTLM:
    case WEBKIT_AUTHENTICATION_SCHEME_NEGOTIATE:
      return true;
    default:
      return false;
  }
}

// "host", or "host:port" when the port is not the scheme's usual one.
std::string SiteName(WebKitAuthenticationRequest* request, const char* protocol) {
  const char* host = webkit_authentication_request_get_host(request);
  std::string site = host ? host : "";
  // A Cyrillic site is named in its own letters where they cannot pass for
  // another's.
  site = site.find(':') != std::string::npos ? "[" + site + "]" : ShownHost(site, ShownCharacters::Unicode);
  guint port = webkit_authentication_request_get_port(request);
  bool usual = (port == 80 && g_strcmp0(protocol, "http") == 0) || (port == 443 && g_strcmp0(protocol, "https") == 0);
  if (port != 0 && !usual) site += ":" + std::to_string(port);
  return site;
}

SignInRequest DescribeRequest(WebKitAuthenticationRequest* request) {
  SignInRequest described;
  g_autoptr(WebKitSecurityOrigin) origin = webkit_authentication_request_get_security_origin(request);
  const char* protocol = origin ? webkit_security_origin_get_protocol(origin) : nullptr;
  described.site = SiteName(request, protocol);
  if (const char* realm = webkit_authentication_request_get_realm(request)) described.realm = realm;
  described.proxy = webkit_authentication_request_is_for_proxy(request);
  described.retry = webkit_authentication_request_is_retry(request);
  // Basic sends the password itself, merely encoded; it is protected only
  // by the connection to a site reached over https.
  described.in_clear = webkit_authentication_request_get_scheme(request) == WEBKIT_AUTHENTICATION_SCHEME_HTTP_BASIC &&
                       (described.proxy || g_strcmp0(protocol, "https") != 0);
  g_autoptr(WebKitCredential) proposed = webkit_authentication_request_get_proposed_credential(request);
  if (proposed && webkit_credential_get_username(proposed)) described.user = webkit_credential_get_username(proposed);
  return described;
}

}  // namespace

// The control's open question and what it remembers between questions.
class WebSignIn::State {
 public:
  explicit State(UserActionTurns& turns) : turns_(turns) {}
  ~State() { Withdraw(); }

  void Ask(TWebBrowser& browser, WebKitAuthenticationRequest* request) {
    view_ = ViewOf(browser);
    // One question at a time: a second protection space asked for meanwhile
    // goes on without a password (the engine asks once for each space).
    // So does a page that asks again after the user said no, until the user
    // acts on the page or the commands again.
    if (request_ || (declined_ && !turns_.Fresh(UserActionTurns::Use::SignIn))) {
      webkit_authentication_request_authenticate(request, nullptr);
      return;
    }
    request_ = GObjectPtr<WebKitAuthenticationRequest>::Retain(request);
    // The question takes the action it is asked in: after a no, the next
    // question needs another.
    turns_.Spend(UserActionTurns::Use::SignIn);
    // The engine withdraws the request when the load it belongs to ends
    // otherwise (Stop, another address): the dialog goes with it.
    g_signal_connect(request_.get(), "cancelled", G_CALLBACK(OnCancelled), this);
    SignInRequest described = DescribeRequest(request);
    // The engine proposes no name of a session credential: after a refusal
    // the name just tried is offered again.
    if (described.user.empty() && described.retry) described.user = last_user_;
    question_ = AskToSignIn(described, [this](const std::optional<SignInCredentials>& given) {
      Answer(given);
    }, browser);
  }

  // A server closes a kept-alive connection after so many seconds (Apache
  // after 5, about as long as a user takes to type a password), and its
  // close can cross the request that carries the answer: the engine sends
  // that again on a fresh connection only when the connection had carried
  // a request before, and otherwise fails the load with "Connection
  // terminated unexpectedly". The address is then asked for once more, a
  // plain GET that repeats no posted data: the server answers it with its
  // page or its refusal, and the user the question again.
  bool LoadAgain(WebKitWebView* view, const char* failing_uri, const GError* error) {
    bool dropped = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_PARTIAL_INPUT) ||
                   g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CONNECTION_CLOSED) ||
                   g_error_matches(error, G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE);
    if (!dropped || answered_for_.empty() || g_strcmp0(failing_uri, answered_for_.c_str()) != 0) return false;
    answered_for_.clear();
    webkit_web_view_load_uri(view, failing_uri);
    return true;
  }
  // A page has come: an answer given before is no longer in flight.
  void Committed() { answered_for_.clear(); }

 private:
  void Answer(const std::optional<SignInCredentials>& given) {
    GObjectPtr<WebKitAuthenticationRequest> request = Forget();
    if (!request) return;
    declined_ = !given;
    if (given) {
      last_user_ = given->user;
      const char* uri = webkit_web_view_get_uri(view_);
      answered_for_ = uri ? uri : "";
      // For this session only: the engine keeps it in memory to sign in
      // again to the same place, and writes it nowhere.
      g_autoptr(WebKitCredential) credential = webkit_credential_new(given->user.c_str(), given->password.c_str(),
                                                                     WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION);
      webkit_authentication_request_authenticate(request.get(), credential);
    } else {
      // As browsers do: the server's own answer to a request without a
      // password (its 401 page) is shown.
      webkit_authentication_request_authenticate(request.get(), nullptr);
    }
  }

 public:
  // The question goes unanswered; the engine is told no.
  void Withdraw() {
    if (GObjectPtr<WebKitAuthenticationRequest> request = Forget()) webkit_authentication_request_cancel(request.get());
  }

 private:
  // Closes the question and hands back the request it was for, if any.
  GObjectPtr<WebKitAuthenticationRequest> Forget() {
    if (request_) g_signal_handlers_disconnect_by_data(request_.get(), this);
    question_.reset();
    return std::move(request_);
  }
  static void OnCancelled(WebKitAuthenticationRequest*, gpointer data) {
    Guarded([&] { static_cast<State*>(data)->Forget(); });
  }

  UserActionTurns& turns_;
  WebKitWebView* view_ = nullptr;  // the view that owns this state
  GObjectPtr<WebKitAuthenticationRequest> request_;
  std::unique_ptr<SignInQuestion> question_;
  // The address whose load carries the user's last answer, until it commits.
  std::string answered_for_;
  bool declined_ = false;
  std::string last_user_;
};

WebSignIn::WebSignIn(TWebBrowser& browser, UserActionTurns& turns)
    : browser_(browser), turns_(turns), state_(std::make_unique<State>(turns)) {}

WebSignIn::~WebSignIn() = default;

void WebSignIn::Authenticate(WebKitAuthenticationRequest* request) {
  // A client certificate is never sent: the program keeps none.
  if (!AsksForPassword(webkit_authentication_request_get_scheme(request))) {
    webkit_authentication_request_cancel(request);
    return;
  }
  Guarded([&] { state_->Ask(browser_, request); });
}

void WebSignIn::ViewDestroyed() { state_->Withdraw(); }

bool WebSignIn::LoadAgain(const char* failing_uri, const GError* error) {
  return state_->LoadAgain(ViewOf(browser_), failing_uri, error);
}

void WebSignIn::Committed() { state_->Committed(); }

}  // namespace platform::internal
