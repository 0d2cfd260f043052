#include "platform/web/mail_links.h"

#include "platform/dispatch.h"
#include "platform/shell.h"
#include "platform/web/error_pages.h"
#include "platform/web/user_action_turns.h"

namespace platform::internal {

bool DecideMailAddress(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, UserActionTurns& turns) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
    return false;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (!HasScheme(uri, "mailto")) return false;
  webkit_policy_decision_ignore(decision);
  Guarded([&] {
    // The engine's own rule first: a click or key of the user's in the page
    // led to it. Then once per action. A mail address the user typed is
    // the user's own.
    bool typed = !webkit_navigation_action_is_redirect(action) && turns.TakeCommand(uri);
    if (!typed && !(webkit_navigation_action_is_user_gesture(action) && turns.Take(UserActionTurns::Use::Mail))) return;
    ShellRequest request;
    request.operation = "open";
    request.file = Utf8ToAnsi(uri);
    ShellExecute(request);
  });
  return true;
}

}  // namespace platform::internal
