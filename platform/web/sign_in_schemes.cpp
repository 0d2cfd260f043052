#include "platform/web/sign_in_schemes.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/support/engine_environment.h"

namespace platform::internal {
namespace {

// What the engine's HTTP library (libsoup 3.2) does with a 401 that offers
// several schemes: it takes the strongest it can set up, Negotiate before
// NTLM before Digest before Basic. Negotiate is set up only for an address
// SOUP_GSSAPI_TRUSTED_URIS trusts and not in SOUP_GSSAPI_BLOCKLISTED_URIS;
// on an untrusted address it is still taken, never signs in and never asks,
// so the user gets the server's 401 page and no question, the NTLM beside
// it unused. On a trusted one without a Kerberos ticket it fails to set up
// and NTLM is taken: the question comes. Both variables are read once, as
// the network process starts.
//
// The list is of addresses separated by commas (no spaces); one that does
// not parse is skipped. Where none parses (or the variable is unset or
// empty) the library's own rule holds: every https address, on any port.
// Any list with one address in it replaces that rule whole: it cannot be
// added to. An entry matches an address whose scheme is its scheme, whose
// port is its port (the scheme's usual one when it names none), and whose
// host is its host, letter case aside, or any host where it has no host
// part at all ("http:"). A port is only written after a host, and a host
// written is compared as written: "https://:8443" (an empty host), "*",
// "0.0.0.0" or ".corp" match no server. So "every host on port 8080", or
// on every https port, cannot be said; the one list that keeps https on
// every port is the library's own, which trusts no plain http at all.
constexpr char TrustedVariable[] = "SOUP_GSSAPI_TRUSTED_URIS";

// Plain http's port 80 is where IIS's default intranet site answers, and
// what the engine's own rule left without the question: every host there
// and on 443. That costs the https servers of unknown hosts on other ports
// the fallback the library's own rule gave them. The home page's host, the
// intranet's own server where the program is built for one, keeps it on
// its own port and on the ports its other services use (Team Foundation's
// 8080, a report server's 8443, ...), over either scheme. Every port of
// even that one host would not do: 65535 entries a scheme are some 1.5 MB,
// and one environment string longer than 128 KiB (Linux's limit) keeps the
// engine from starting its network process at all, which ends the
// program. Length costs next to nothing up to there: 120 KiB of entries
// (4300) are parsed in 2 ms as that process starts, and tried one after
// another in 0.15 ms at each sign-in.
constexpr char EveryHostOnUsualPorts[] = "http:,https:";
constexpr int IntranetPorts[] = {8080, 8000, 8008, 8081, 8888, 3000, 5000, 9000, 8443, 4443, 9443};

// The entries for the home page's host, or none where it has no host that
// a server answers on.
std::string HomeHostEntries(std::string_view home_address) {
  const std::string address(home_address);
  g_autoptr(GUri) home = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!home || !g_uri_get_host(home)) return {};
  const std::string scheme = g_uri_get_scheme(home);
  if (scheme != "http" && scheme != "https") return {};
  // The host in its ASCII form, as the engine asks for it: the parser
  // converts a name in other letters.
  const char* host = g_uri_get_host(home);
  if (!*host || std::string_view(host).find(',') != std::string_view::npos) return {};
  std::vector<int> ports(std::begin(IntranetPorts), std::end(IntranetPorts));
  if (const int own = g_uri_get_port(home); own > 0 && std::ranges::find(ports, own) == ports.end())
    ports.push_back(own);
  std::string entries;
  for (const char* each : {"http", "https"})
    for (int port : ports) {
      // Brackets an IPv6 address, as the library's parser wants it.
      g_autofree char* entry = g_uri_join(G_URI_FLAGS_NONE, each, nullptr, host, port, "", nullptr, nullptr);
      entries += std::string(",") + entry;
    }
  return entries;
}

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

void ChooseSignInSchemes(std::string_view home_address) {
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
  const std::string trusted = EveryHostOnUsualPorts + HomeHostEntries(home_address);
  for (const auto& [name, value] : {std::pair{"KRB5CCNAME", "MEMORY:trundel"},
                                    std::pair{"KRB5_CLIENT_KTNAME", "MEMORY:trundel"},
                                    std::pair{TrustedVariable, trusted.c_str()}})
    SetForEngineAlone(name, value);
}

}  // namespace platform::internal
