// HTTP sign-in for the browser control: the engine's requests for a user
// name and password go to the program's own sign-in dialog. Layer-internal.
#pragma once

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

}  // namespace platform::internal
