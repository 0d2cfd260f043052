#include "platform/web/web_sign_in.h"

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "platform/dispatch.h"
#include "platform/support/gobject_ptr.h"
#include "platform/access/web_browser_access.h"
#include "platform/access/widget_access.h"
#include "platform/dialogs/sign_in_dialog.h"
#include "platform/web_browser.h"

namespace platform::internal {
namespace {

constexpr char StateKey[] = "trundel-sign-in";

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

// The control's open question and what it remembers between questions.
// Owned by the view and gone with it.
class SignIn {
 public:
  ~SignIn() { Withdraw(); }

  void Ask(TWebBrowser& browser, WebKitAuthenticationRequest* request) {
    // One question at a time: a second protection space asked for meanwhile
    // goes on without a password (the engine asks once for each space).
    // So does a page that asks again after the user said no, until the user
    // acts on the page or the commands again.
    if (request_ || (declined_ && internal::BrowserAccess::UserActions(browser) == declined_at_)) {
      webkit_authentication_request_authenticate(request, nullptr);
      return;
    }
    request_ = GObjectPtr<WebKitAuthenticationRequest>::Retain(request);
    asked_at_ = internal::BrowserAccess::UserActions(browser);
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
    declined_at_ = asked_at_;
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
  // The question goes unanswered; the engine is told no.
  void Withdraw() {
    if (GObjectPtr<WebKitAuthenticationRequest> request = Forget()) webkit_authentication_request_cancel(request.get());
  }
  // Closes the question and hands back the request it was for, if any.
  GObjectPtr<WebKitAuthenticationRequest> Forget() {
    if (request_) g_signal_handlers_disconnect_by_data(request_.get(), this);
    question_.reset();
    return std::move(request_);
  }
  static void OnCancelled(WebKitAuthenticationRequest*, gpointer data) {
    Guarded([&] { static_cast<SignIn*>(data)->Forget(); });
  }

  GObjectPtr<WebKitAuthenticationRequest> request_;
  std::unique_ptr<SignInQuestion> question_;
  unsigned asked_at_ = 0;
  bool declined_ = false;
  unsigned declined_at_ = 0;
  std::string last_user_;
};

SignIn& StateOf(GtkWidget* view) {
  auto* state = static_cast<SignIn*>(g_object_get_data(G_OBJECT(view), StateKey));
  if (!state) {
    // Owned by the view from here on.
    state = std::make_unique<SignIn>().release();
    g_object_set_data_full(G_OBJECT(view), StateKey, state, [](gpointer data) { delete static_cast<SignIn*>(data); });
  }
  return *state;
}

gboolean OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer data) {
  auto* browser = static_cast<TWebBrowser*>(data);
  // A client certificate is never sent: the program keeps none.
  if (!AsksForPassword(webkit_authentication_request_get_scheme(request))) {
    webkit_authentication_request_cancel(request);
    return TRUE;
  }
  Guarded([&] { StateOf(WidgetOf(*browser)).Ask(*browser, request); });
  return TRUE;
}

}  // namespace

void ConnectSignIn(TWebBrowser& browser) {
  GtkWidget* view = WidgetOf(browser);
  StateOf(view);
  g_signal_connect(view, "authenticate", G_CALLBACK(OnAuthenticate), &browser);
  // The open question goes when the view is destroyed, not when its last
  // reference is dropped.
  g_signal_connect(view, "destroy", G_CALLBACK(+[](GtkWidget* widget, gpointer) {
                     g_object_set_data(G_OBJECT(widget), StateKey, nullptr);
                   }), nullptr);
}

}  // namespace platform::internal
