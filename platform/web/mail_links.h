// Mail addresses in the page (mailto: links, a page sent to one): the
// desktop's mail program gets them, and the page stays. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::internal {

class UserActionTurns;

// True when the navigation or new-window request is for a mail address: it
// is answered here, and the address goes to the mail program once per user
// action.
bool DecideMailAddress(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, UserActionTurns& turns);

}  // namespace platform::internal
