// HTTP sign-in for the browser control: the engine's requests for a user
// name and password go to the program's own sign-in dialog. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace platform {
class TWebBrowser;
}

namespace platform::internal {

class UserActionTurns;

// Answers the control's sign-in requests, which the control hands it. A
// password is given to the engine for this session only and is never stored.
// A site gets one question at a time, and after the user cancelled, no other
// until the user acts again: a page cannot hold the user in the dialog.
// Requests for a client certificate are refused.
class WebSignIn {
 public:
  WebSignIn(TWebBrowser& browser, UserActionTurns& turns);
  // An open question goes unanswered.
  ~WebSignIn();
  WebSignIn(const WebSignIn&) = delete;
  WebSignIn& operator=(const WebSignIn&) = delete;

  void Authenticate(WebKitAuthenticationRequest* request);
  // The open question goes when the view is destroyed, not when its last
  // reference is dropped.
  void ViewDestroyed();
  // Whether a failed load is the one that carried the user's answer and lost
  // its connection to the server on the way; then it is loaded again, once,
  // instead of an error page.
  bool LoadAgain(const char* failing_uri, const GError* error);
  // A page has come in the view.
  void Committed();

 private:
  class State;
  TWebBrowser& browser_;
  UserActionTurns& turns_;
  std::unique_ptr<State> state_;
};

}  // namespace platform::internal
