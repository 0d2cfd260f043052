// Sign-in to an intranet server that offers NTLM, alone or beside Negotiate
// as IIS does, on a machine without Kerberos: the program's question comes
// and the answer goes as NTLM; Negotiate rules that the user set are theirs.
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;
using testing_support::TestServer;

namespace {

constexpr char User[] = "CORP\\anna";
constexpr char Password[] = "Qz7-Parol-8841";

TestServer::Page Intranet(const std::vector<std::string>& challenges) {
  TestServer::Page page;
  page.body = "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Портал</title></head><body>Внутри</body></html>";
  page.challenges = challenges;
  page.ntlm_user = User;
  page.ntlm_password = Password;
  page.refused_body =
      "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Отказано</title></head><body>401</body></html>";
  return page;
}

class NtlmSignInTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The user's rules and Kerberos are set by the tests that want them.
    for (const char* name : {"SOUP_GSSAPI_TRUSTED_URIS", "SOUP_GSSAPI_BLOCKLISTED_URIS", "KRB5CCNAME",
                             "KRB5_CLIENT_KTNAME", "KRB5_CONFIG", "GSS_MECH_CONFIG", "GSS_USE_PROXY"})
      g_unsetenv(name);
    for (const std::string& kept : {std::string("/etc/krb5.conf"), "/tmp/krb5cc_" + std::to_string(getuid())})
      if (g_file_test(kept.c_str(), G_FILE_TEST_EXISTS)) GTEST_SKIP() << "this machine has Kerberos: " << kept;
  }

  // A server on http's usual port, 80, which the intranet's servers use.
  // Another test may hold the port for a while.
  TestServer& UsualPortServer() {
    std::string refusal;
    const bool listening = WaitFor(
        "port 80 of 127.0.0.1",
        [&] {
          try {
            usual_ = std::make_unique<TestServer>(TestServer::Listen{.port = 80, .certificate_file = ""});
          } catch (const std::runtime_error& error) {
            refusal = error.what();
            // Only root may listen there: no use waiting.
            if (refusal.find("ermission") != std::string::npos) throw;
          }
          return usual_ != nullptr;
        },
        [&] { return refusal; }, std::chrono::seconds(60));
    if (!listening) throw std::runtime_error("no server on port 80: " + refusal);
    return *usual_;
  }

  // Loads the page and answers the question with the user's name and the
  // password: true when it was asked.
  ::testing::AssertionResult SignIn(const TestServer& server, const std::string& password = Password) {
    Main().WebBrowser.Navigate(Utf8ToWide(server.Url("/intranet/page")));
    bool asked = false;
    auto result = WaitFor(
        "the sign-in question or the server's refusal",
        [&] {
          asked = sign_in_.Open();
          return asked || (WideToUtf8(Main().WebBrowser.LocationName()) == "Отказано" && !Busy(Main().WebBrowser));
        },
        [&] { return "the server last had «" + server.LastHeader("/intranet/page", "Authorization") + "»"; });
    if (!result) return result;
    if (!asked)
      return ::testing::AssertionFailure() << "no question: the server's 401 page came after "
                                           << server.RequestCount("/intranet/page") << " requests";
    sign_in_.Answer(SignInCredentials(User, password));
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult WaitForThePortal(const TestServer& server) {
    return WaitFor(
        "the page behind the sign-in",
        [&] { return WideToUtf8(Main().WebBrowser.LocationName()) == "Портал" && !Busy(Main().WebBrowser); },
        [&] { return "the server last had «" + server.LastHeader("/intranet/page", "Authorization") + "»"; });
  }

  std::unique_ptr<TestServer> usual_;
};

struct Offer {
  const char* name;
  std::vector<std::string> challenges;
  bool usual_port;
};

void PrintTo(const Offer& offer, std::ostream* out) { *out << offer.name; }

class NtlmOfferTest : public NtlmSignInTest, public ::testing::WithParamInterface<Offer> {};

TEST_P(NtlmOfferTest, AsksAndSignsInWithNtlm) {
  const Offer& offer = GetParam();
  TestServer& server = offer.usual_port ? UsualPortServer() : server_;
  server.Add("/intranet/page", Intranet(offer.challenges));
  StartProgramAndSettle();
  ASSERT_TRUE(SignIn(server));
  ASSERT_EQ(sign_in_.asked.size(), 1u);
  EXPECT_EQ(sign_in_.asked[0].site, offer.usual_port ? "127.0.0.1" : "127.0.0.1:" + std::to_string(server.Port()));
  EXPECT_FALSE(sign_in_.asked[0].in_clear) << "NTLM sends no password itself";
  ASSERT_TRUE(WaitForThePortal(server));
  EXPECT_EQ(TestServer::NtlmUser(server.LastHeader("/intranet/page", "Authorization")), User);
  EXPECT_EQ(sign_in_.asked.size(), 1u);
}

// The server refuses an answer made with another password: the question
// comes again, with the name tried. (The engine then starts no new NTLM
// handshake on that connection, the right password included: see the
// README.)
TEST_P(NtlmOfferTest, AWrongPasswordIsAskedForAgain) {
  const Offer& offer = GetParam();
  TestServer& server = offer.usual_port ? UsualPortServer() : server_;
  server.Add("/intranet/page", Intranet(offer.challenges));
  StartProgramAndSettle();
  ASSERT_TRUE(SignIn(server, "Неверный-пароль"));
  ASSERT_TRUE(WaitFor("the question again", [&] { return sign_in_.Open() && sign_in_.asked.size() == 2; },
                      [&] { return "the server last had «" + server.LastHeader("/intranet/page", "Authorization") + "»"; }));
  EXPECT_EQ(TestServer::NtlmUser(server.LastHeader("/intranet/page", "Authorization")), User);
  EXPECT_TRUE(sign_in_.asked[1].retry);
  EXPECT_EQ(sign_in_.asked[1].user, User);
}

const Offer Offers[] = {
    {"NtlmAlone", {"NTLM"}, false},
    {"NegotiateBesideNtlm", {"Negotiate", "NTLM"}, true},
    {"NtlmBesideNegotiate", {"NTLM", "Negotiate"}, true},
};
INSTANTIATE_TEST_SUITE_P(Servers, NtlmOfferTest, ::testing::ValuesIn(Offers),
                         [](const ::testing::TestParamInfo<Offer>& info) { return std::string(info.param.name); });

// What the user or the administrator set for Negotiate or Kerberos is what
// the engine goes by, whatever the program would choose.
struct UsersRule {
  const char* name;
  const char* variable;
  // The value, with {port} for the port of the test's own server.
  std::string value;
  bool usual_port;
  bool asked;
};

void PrintTo(const UsersRule& rule, std::ostream* out) { *out << rule.name; }

class UsersNegotiateRuleTest : public NtlmSignInTest, public ::testing::WithParamInterface<UsersRule> {};

TEST_P(UsersNegotiateRuleTest, IsKept) {
  const UsersRule& rule = GetParam();
  TestServer& server = rule.usual_port ? UsualPortServer() : server_;
  server.Add("/intranet/page", Intranet({"Negotiate", "NTLM"}));
  std::string value = rule.value;
  if (std::size_t at = value.find("{port}"); at != std::string::npos)
    value.replace(at, 6, std::to_string(server.Port()));
  g_setenv(rule.variable, value.c_str(), TRUE);
  StartProgramAndSettle();
  if (rule.asked) {
    ASSERT_TRUE(SignIn(server));
    ASSERT_TRUE(WaitForThePortal(server));
    EXPECT_EQ(TestServer::NtlmUser(server.LastHeader("/intranet/page", "Authorization")), User);
  } else {
    EXPECT_FALSE(SignIn(server)) << "asked";
    EXPECT_EQ(WideToUtf8(Main().WebBrowser.LocationName()), "Отказано");
    EXPECT_EQ(server.LastHeader("/intranet/page", "Authorization"), "");
  }
}

const UsersRule UsersRules[] = {
    // Trusted for Negotiate, which finds no ticket: NTLM.
    {"TrustingThisServer", "SOUP_GSSAPI_TRUSTED_URIS", "http://127.0.0.1:{port}", false, true},
    // Trusting another: this one keeps the engine's dead end.
    {"TrustingAnother", "SOUP_GSSAPI_TRUSTED_URIS", "https://intranet.example", true, false},
    {"TrustingNone", "SOUP_GSSAPI_TRUSTED_URIS", "", true, false},
    {"BlockingThisServer", "SOUP_GSSAPI_BLOCKLISTED_URIS", "http://127.0.0.1", true, false},
    // A user of Kerberos keeps the engine's rule, under which no ticket goes
    // over plain http to a host nobody trusted.
    {"WithAKerberosCache", "KRB5CCNAME", "FILE:/nonexistent/krb5cc", true, false},
    {"WithAKerberosConfiguration", "KRB5_CONFIG", "/nonexistent/krb5.conf", true, false},
};
INSTANTIATE_TEST_SUITE_P(Rules, UsersNegotiateRuleTest, ::testing::ValuesIn(UsersRules),
                         [](const ::testing::TestParamInfo<UsersRule>& info) { return std::string(info.param.name); });

}  // namespace
