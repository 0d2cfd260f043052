// HTTP sign-in for the browser control: the engine's requests for a user
// name and password go to the program's own sign-in dialog. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

namespace platform {
class TWebBrowser;
}

namespace platform::internal {

// Answers the control's sign-in requests from now on. A password is given to
// the engine for this session only and is never stored. A site gets one
// question at a time, and after the user cancelled, no other until the user
// acts again: a page cannot hold the user in the dialog. Requests for a
// client certificate are refused.
void ConnectSignIn(TWebBrowser& browser);

// Whether a failed load is the one that carried the user's answer and lost
// its connection to the server on the way; then it is loaded again, once,
// instead of an error page.
bool LoadAgainAfterSignIn(WebKitWebView* view, const char* failing_uri, const GError* error);

}  // namespace platform::internal
