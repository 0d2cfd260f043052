#include "platform/web/web_sign_in.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/dispatch.h"
#include "platform/support/gobject_ptr.h"
#include "platform/dialogs/sign_in_dialog.h"
#include "platform/web/user_action_turns.h"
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
  if (site.find(':') != std::string::npos) site = "[" + site + "]";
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

 private:
  void Answer(const std::optional<SignInCredentials>& given) {
    GObjectPtr<WebKitAuthenticationRequest> request = Forget();
    if (!request) return;
    declined_ = !given;
    if (given) {
      last_user_ = given->user;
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
  GObjectPtr<WebKitAuthenticationRequest> request_;
  std::unique_ptr<SignInQuestion> question_;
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

}  // namespace platform::internal
