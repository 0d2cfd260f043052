// The browser control's pages for loads that failed, and what their buttons
// do. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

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
void AttachErrorPages(WebKitWebView* view, TWebBrowser& browser);

}  // namespace platform::internal
