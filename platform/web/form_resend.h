// The question before a form's data is sent again: a reload of a form's
// answer, or a way back to one, posts the form once more and may repeat what
// it did (an order, a payment). Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

class UserActionTurns;

class FormResend {
 public:
  // `send` carries the navigation out as the control does any other;
  // `kept` tells that the command came to nothing and the page stays.
  FormResend(WebKitWebView* view, UserActionTurns& turns, std::function<void(WebKitPolicyDecision*)> send,
             std::function<void()> kept);
  ~FormResend();
  FormResend(const FormResend&) = delete;
  FormResend& operator=(const FormResend&) = delete;

  // True when the navigation is decided here: a form sent again for a
  // command of the user's is held while the user is asked; one the page
  // itself asks for, or one while a question is up, is refused.
  bool DecidePolicy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  // A page has come: the history's place of the page in view.
  void Committed();

 private:
  static gboolean OnAsk(gpointer data);
  void Ask();
  void KeepHistoryPlace();

  WebKitWebView* view_;
  UserActionTurns& turns_;
  std::function<void(WebKitPolicyDecision*)> send_;
  std::function<void()> kept_;
  // The navigation that waits for the user's answer: one at a time.
  GObjectPtr<WebKitPolicyDecision> held_;
  guint ask_source_ = 0;
  // The history's item of the page in view, and whether the way back to it
  // is under way.
  GObjectPtr<WebKitBackForwardListItem> shown_;
  bool returning_ = false;
  // Gone with the control, which may go while the question is up.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform::internal
