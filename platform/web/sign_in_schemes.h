// Which HTTP sign-in the engine's network process may use where a server
// offers Negotiate (Kerberos) beside NTLM, as IIS does. The engine has no
// call for it: its HTTP library reads its environment once, when the
// network process starts. Layer-internal.
#pragma once

#include <vector>

namespace platform::internal {

// Before the engine starts its first process. Where nothing of Kerberos or
// of another GSS-API mechanism is there for this user, and the user or the
// administrator left the engine's Negotiate rules unset, the network
// process is given none of the user's credentials, ever, and may fall back
// to NTLM (and the sign-in question) on plain http too; sign_in_schemes.cpp
// says what the engine allows.
void ChooseSignInSchemes();
// The variables it set, which another program the program starts (a copy by
// New window, a desktop's handler) is started without: a copy chooses
// afresh, and a handler keeps the user's own Kerberos.
const std::vector<const char*>& SignInSchemeVariables();

}  // namespace platform::internal
