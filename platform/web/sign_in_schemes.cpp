#include "platform/web/sign_in_schemes.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <utility>

#include "platform/support/engine_environment.h"

namespace platform::internal {
namespace {

// What the engine's HTTP library (libsoup 3.2) does with a 401 that offers
// several schemes: it takes the strongest it can set up, Negotiate before
// NTLM before Digest before Basic. Negotiate is set up only for an address
// SOUP_GSSAPI_TRUSTED_URIS trusts (unset: every https one) and not in
// SOUP_GSSAPI_BLOCKLISTED_URIS; on an untrusted address it is still taken,
// never signs in and never asks, so the user gets the server's 401 page and
// no question, the NTLM beside it unused. On a trusted one without a
// Kerberos ticket it fails to set up and NTLM is taken: the question comes.
// Both variables are read once, as the network process starts. The list is
// of addresses separated by commas (no spaces); an entry matches an address
// whose scheme is its scheme, whose port is its port (the scheme's usual one
// when it names none: there is no "any port"), and whose host is its host,
// letter case aside, or any host when it names none ("http:"). A leading
// dot or a "*" matches no host name: there is no domain suffix either.
constexpr char TrustedVariable[] = "SOUP_GSSAPI_TRUSTED_URIS";
// Every host on http's and https's usual ports: a server on another port
// (an intranet site on 8080) offering both keeps the 401 page, and that
// includes https ones, which the library's own rule trusted.
constexpr char TrustedOnUsualPorts[] = "http:,https:";

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// A folder with anything in it.
bool HasEntries(const char* path) {
  g_autoptr(GDir) folder = g_dir_open(path, 0, nullptr);
  return folder && g_dir_read_name(folder);
}

bool NonEmptyFile(const char* path) {
  GStatBuf status;
  return g_stat(path, &status) == 0 && status.st_size > 0;
}

// Whether this user has, or is set up to get, credentials that Negotiate
// could send: a Kerberos cache, configuration or client keytab (MIT
// Kerberos's defaults when nothing names others: FILE:/tmp/krb5cc_<uid>,
// /etc/krb5.conf, /var/lib/krb5/user/<uid>/client.keytab), or a GSS-API
// mechanism besides Kerberos (gss-ntlmssp, gssproxy), which keeps
// credentials of its own. Read from files only: nothing is started.
bool MayHaveCredentials() {
  for (const char* name : {"KRB5CCNAME", "KRB5_CLIENT_KTNAME", "KRB5_CONFIG", "GSS_MECH_CONFIG", "GSS_USE_PROXY"})
    if (g_getenv(name)) return true;
  if (Exists("/etc/krb5.conf")) return true;
  for (uid_t uid : {getuid(), geteuid()}) {
    if (Exists("/tmp/krb5cc_" + std::to_string(uid))) return true;
    if (Exists("/var/lib/krb5/user/" + std::to_string(uid) + "/client.keytab")) return true;
  }
  return NonEmptyFile("/etc/gss/mech") || HasEntries("/etc/gss/mech.d");
}

}  // namespace

void ChooseSignInSchemes() {
  // A list the user or the administrator set stays as they set it, even
  // empty, and so does SOUP_GSSAPI_BLOCKLISTED_URIS, always: the addresses
  // it names get no Negotiate and so no NTLM either. The library's rules
  // stay too wherever Kerberos may be in use: trusting plain http there
  // would send a ticket over it to any host.
  if (g_getenv(TrustedVariable) || MayHaveCredentials()) return;
  // No credentials now, and none later: a ticket got while the program runs
  // goes into the user's cache, which the engine's processes no longer
  // read. They get an empty cache and client keytab of their own, in
  // memory, which nothing fills; MIT Kerberos (1.20) looks into the other
  // caches of a collection (DIR:, KEYRING:, KCM:) only where the default
  // cache is one of them. Negotiate then never sets up ("SPNEGO cannot find
  // mechanisms to negotiate", the library warns on stderr), and NTLM is
  // taken wherever it is offered beside it on the addresses trusted here.
  for (const auto& [name, value] : {std::pair{"KRB5CCNAME", "MEMORY:trundel"},
                                    std::pair{"KRB5_CLIENT_KTNAME", "MEMORY:trundel"},
                                    std::pair{TrustedVariable, TrustedOnUsualPorts}})
    SetForEngineAlone(name, value);
}

}  // namespace platform::internal
