// The browser control's pages for loads that failed, and what their buttons
// do. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <chrono>

namespace platform {
class TWebBrowser;
}

namespace platform::internal {

// Connects the error pages' handlers to the control's view. Called before
// the control connects its own: a navigation to the error pages' own
// addresses or to a mail address is answered here and never reaches the
// control's handlers (no before-navigate for a load that does not happen).
// The handlers go with the control's, which disconnects everything connected
// for it.
// «Продолжить» takes a press only once its page has been on show, and its
// window at the front, for a second.
void AttachErrorPages(WebKitWebView* view, TWebBrowser& browser);

// For tests, which must know their quick click falls within the wait on a
// busy machine: the wait, one second unless changed.
void SetGrantDelay(std::chrono::milliseconds delay);

}  // namespace platform::internal
