// Which HTTP sign-in the engine's network process may use where a server
// offers Negotiate (Kerberos) beside NTLM, as IIS does. The engine has no
// call for it: its HTTP library reads its environment once, when the
// network process starts. Layer-internal.
#pragma once

namespace platform::internal {

// Before the engine starts its first process. Where nothing of Kerberos or
// of another GSS-API mechanism is there for this user, and the user or the
// administrator left the engine's list of addresses trusted for Negotiate
// unset, the network process is given none of the user's credentials, ever,
// and may fall back to NTLM (and the sign-in question) on plain http too;
// sign_in_schemes.cpp says what the engine allows. The variables are the engine's alone
// (support/engine_environment.h): a copy started by New window chooses
// afresh, and a desktop's handler keeps the user's own Kerberos.
void ChooseSignInSchemes();

}  // namespace platform::internal
