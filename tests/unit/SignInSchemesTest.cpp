// The addresses the engine's HTTP library is told to trust for Negotiate,
// read back as that library reads them: where a server offering Negotiate
// beside NTLM gets the NTLM question, whatever the home page's address.
#include <gtest/gtest.h>
#include <glib.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/web/sign_in_schemes.h"

namespace {

// How the library parses each entry (libsoup 3.2's flags for http
// addresses: a missing port becomes the scheme's usual one). An entry it
// cannot parse it skips.
constexpr GUriFlags LibraryFlags =
    GUriFlags(G_URI_FLAGS_HAS_PASSWORD | G_URI_FLAGS_ENCODED_PATH | G_URI_FLAGS_ENCODED_QUERY |
              G_URI_FLAGS_ENCODED_FRAGMENT | G_URI_FLAGS_SCHEME_NORMALIZE);

// Whether an entry of the list trusts the address the engine loads: same
// scheme and port, and the same host or an entry without one.
bool Trusted(const std::string& list, const std::string& address) {
  g_autoptr(GUri) loaded = g_uri_parse(address.c_str(), LibraryFlags, nullptr);
  if (!loaded) return false;
  g_auto(GStrv) entries = g_strsplit(list.c_str(), ",", -1);
  for (char** each = entries; *each; ++each) {
    g_autoptr(GUri) entry = g_uri_parse(*each, LibraryFlags, nullptr);
    if (!entry || g_strcmp0(g_uri_get_scheme(entry), g_uri_get_scheme(loaded)) != 0 ||
        g_uri_get_port(entry) != g_uri_get_port(loaded))
      continue;
    if (!g_uri_get_host(entry) || g_ascii_strcasecmp(g_uri_get_host(entry), g_uri_get_host(loaded)) == 0) return true;
  }
  return false;
}

struct HomeCase {
  const char* name;
  const char* home;
  std::vector<std::string> trusted;
  std::vector<std::string> untrusted;
};

void PrintTo(const HomeCase& c, std::ostream* out) { *out << c.home; }

class SignInSchemesTest : public ::testing::TestWithParam<HomeCase> {
 protected:
  void SetUp() override {
    for (const char* name : {"SOUP_GSSAPI_TRUSTED_URIS", "KRB5CCNAME", "KRB5_CLIENT_KTNAME", "KRB5_CONFIG",
                             "GSS_MECH_CONFIG", "GSS_USE_PROXY"})
      g_unsetenv(name);
    for (const std::string& kept : {std::string("/etc/krb5.conf"), "/tmp/krb5cc_" + std::to_string(getuid())})
      if (g_file_test(kept.c_str(), G_FILE_TEST_EXISTS)) GTEST_SKIP() << "this machine has Kerberos: " << kept;
  }
};

TEST_P(SignInSchemesTest, TrustsEveryHostsUsualPortsAndTheHomeHostsOthers) {
  const HomeCase& c = GetParam();
  platform::internal::ChooseSignInSchemes(c.home);
  const char* list = g_getenv("SOUP_GSSAPI_TRUSTED_URIS");
  ASSERT_NE(list, nullptr);
  for (const std::string& address : c.trusted) EXPECT_TRUE(Trusted(list, address)) << address << " in " << list;
  for (const std::string& address : c.untrusted) EXPECT_FALSE(Trusted(list, address)) << address << " in " << list;
  // Each entry is one the library takes: none is skipped.
  g_auto(GStrv) entries = g_strsplit(list, ",", -1);
  for (char** each = entries; *each; ++each) {
    g_autoptr(GUri) entry = g_uri_parse(*each, LibraryFlags, nullptr);
    EXPECT_NE(entry, nullptr) << *each;
  }
}

const HomeCase Homes[] = {
    {"NamedHost", "http://portal.corp/start",
     {"http://intranet/", "https://intranet/", "http://portal.corp:8080/tfs", "https://portal.corp:8443/",
      "https://PORTAL.corp:4443/", "http://portal.corp:3000/"},
     {"http://intranet:8080/", "https://intranet:8443/", "http://portal.corp:8090/", "http://portal.corp.evil:8080/"}},
    // The home page's own port, whatever it is.
    {"OwnPort", "https://portal.corp:7443/", {"https://portal.corp:7443/", "http://portal.corp:7443/"},
     {"https://other:7443/"}},
    // An address of IPv6 goes in brackets, or the library skips the entry.
    {"Ipv6", "http://[fd00::5]:81/", {"http://[fd00::5]:81/", "https://[fd00::5]:8443/"}, {"http://[fd00::6]:81/"}},
    // The engine asks with a host's ASCII form.
    {"Idn", "http://портал.corp/", {"http://xn--80awhdgm.corp:8080/"}, {"http://intranet:8080/"}},
    // A home page with no server behind it: the usual ports alone.
    {"AboutBlank", "about:blank", {"http://intranet/", "https://intranet/"}, {"https://intranet:8443/"}},
    {"File", "file:///usr/share/doc/start.html", {"http://intranet/"}, {"http://intranet:8080/"}},
    {"Empty", "", {"https://intranet/"}, {"http://intranet:8000/"}},
};
INSTANTIATE_TEST_SUITE_P(Homes, SignInSchemesTest, ::testing::ValuesIn(Homes),
                         [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

}  // namespace
