// The sign-in dialog: a site (or a proxy) asks for a user name and a
// password. Like the save dialog it never blocks: the question is asked, the
// program goes on, and the answer comes later. A seam lets a test answer in
// place of a person.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform {

class Control;

// All texts UTF-8, as the engine gives them.
struct SignInRequest {
  std::string site;    // the host, with its port when it is not the scheme's usual one
  std::string realm;   // what the server calls the protected place; may be empty
  std::string user;    // the name to start with (the one last tried), or empty
  bool proxy = false;  // a proxy server asks, not the site
  bool retry = false;  // the name and password last given were refused
  bool in_clear = false;  // the password would cross the network unencrypted
};

// What the user typed. The password is wiped from memory when it goes.
struct SignInCredentials {
  SignInCredentials() = default;
  SignInCredentials(std::string user_name, std::string secret)
      : user(std::move(user_name)), password(std::move(secret)) {}
  SignInCredentials(const SignInCredentials&) = default;
  SignInCredentials& operator=(const SignInCredentials&) = default;
  ~SignInCredentials();
  std::string user;
  std::string password;
};

// The name and password, or nothing when the user cancelled.
using SignInAnswer = std::function<void(const std::optional<SignInCredentials>& credentials)>;

// One open question. Dropping it closes the dialog without an answer.
class SignInQuestion {
 public:
  virtual ~SignInQuestion() = default;
};

// Asks in place of the real dialog. The answer must not be given from inside
// Ask; it may come at any time while the question is held.
class SignInDialogSeam {
 public:
  virtual ~SignInDialogSeam() = default;
  virtual std::unique_ptr<SignInQuestion> Ask(const SignInRequest& request, SignInAnswer answer) = 0;
};
// Null restores the real dialog.
void SetSignInDialogSeam(SignInDialogSeam* seam);

// Shows the dialog, modal to the window that holds `near`.
std::unique_ptr<SignInQuestion> AskToSignIn(const SignInRequest& request, SignInAnswer answer, const Control& near);

// Layer-internal: overwrites a secret's bytes so that they do not linger in
// freed memory.
void WipeSecret(std::string& secret) noexcept;

}  // namespace platform
