// The Russian texts of the error pages, chosen from the error's domain and
// code, and the page's markup: everything from outside escaped, no script.
#include <gtest/gtest.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/web/error_page_text.h"

using namespace platform::internal;

namespace {

// Owns one GError for the length of a scope, so that a failed assertion that leaves the test early
// still frees it. Keep it a local and don't copy it: two copies would free the same error.
struct ErrorOwner {
  ErrorOwner(GQuark domain, int code, const char* message) : error(g_error_new_literal(domain, code, message)) {}
  ~ErrorOwner() { g_error_free(error); }
  GError* error;
};

// Runs a table of errors through DescribeLoadFailure. Each one carries the same English message,
// so the word "English" marks the engine's text wherever it turns up in the resulting page.
TEST(ErrorPageTextTest, EachFailureGetsItsOwnRussianHeadingAndTheEngineTextOnlyAsDetail) {
  struct Case {
    // Codes are numbered separately in each domain, so a code selects a text only together with
    // its domain.
    GQuark domain;
    int code;
    const char* address;
    const char* heading;
    // Mostly holds the host or scheme of the address, which shows that the explanation was built
    // from this address and is not a fixed sentence.
    const char* names;  // a part of the explanation
  };
  const Case cases[] = {
      {G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "http://10.0.0.1:81/", "Сервер не принимает соединение",
       "«10.0.0.1» отказал"},
      {G_IO_ERROR, G_IO_ERROR_TIMED_OUT, "http://slow.invalid/", "Сервер не отвечает", "«slow.invalid» не ответил"},
      {G_IO_ERROR, G_IO_ERROR_CANCELLED, "https://stuck.invalid/", "Сервер не отвечает", "«stuck.invalid» не ответил"},
      {G_IO_ERROR, G_IO_ERROR_NETWORK_UNREACHABLE, "http://far.invalid/", "Сеть недоступна", "«far.invalid»"},
      {G_IO_ERROR, G_IO_ERROR_HOST_NOT_FOUND, "http://none.invalid/", "Сервер не найден", "«none.invalid» не найден"},
      {G_RESOLVER_ERROR, G_RESOLVER_ERROR_NOT_FOUND, "http://none.invalid/", "Сервер не найден", "«none.invalid»"},
      {G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "file:///no/such.html", "Файл не найден", "Файла по этому адресу нет"},
      {G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED, "file:///root/x.html", "Нет доступа к файлу", "прав на чтение"},
      {G_IO_ERROR, G_IO_ERROR_FAILED, "http://a.invalid/", "Страница не загрузилась", "ошибка сети"},
      {G_TLS_ERROR, G_TLS_ERROR_NOT_TLS, "https://plain.invalid/", "Защищённое соединение не установлено",
       "«plain.invalid» не поддерживает"},
      {G_TLS_ERROR, G_TLS_ERROR_HANDSHAKE, "https://odd.invalid/", "Защищённое соединение не установлено",
       "с сервером «odd.invalid»"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "ftp-ish:thing", "Адрес не может быть открыт",
       "адреса вида «ftp-ish:»"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI, "http://a.invalid:99999/",
       "Адрес не может быть открыт", "записан с ошибкой"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT, "http://a.invalid:25/",
       "Порт закрыт для страниц", "служит другим программам"},
      {WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_MIME_TYPE, "http://a.invalid/x.bin",
       "Содержимое не может быть показано", "показать не может"},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST, "file:///x", "Файл не найден", "Файла"},
      {WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL, "gopher-ish:x", "Адрес не может быть открыт",
       "«gopher-ish:»"},
      {g_quark_from_static_string("soup-session-error-quark"), 2, "http://loop.invalid/", "Страница зациклилась",
       "«loop.invalid» пересылает"},
      {g_quark_from_static_string("some-other-quark"), 7, "http://a.invalid/", "Страница не загрузилась",
       "произошла ошибка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    ErrorOwner failure(c.domain, c.code, "English engine text");
    FailurePage page = DescribeLoadFailure(c.address, failure.error);
    EXPECT_EQ(page.heading, c.heading);
    EXPECT_NE(page.what_happened.find(c.names), std::string::npos) << page.what_happened;
    EXPECT_EQ(page.address, c.address);
    // Holds for G_IO_ERROR_CANCELLED as well, which gets the page of a server that does not
    // answer. WebKit's own cancelled code, in the next test, gets none.
    EXPECT_FALSE(ShowsNoPage(failure.error));
    // The three texts a user reads first must be free of the engine's message; the detail below
    // must have both the message and the numeric code.
    for (const std::string* text : {&page.heading, &page.what_happened, &page.advice})
      EXPECT_EQ(text->find("English"), std::string::npos) << *text;
    EXPECT_NE(page.detail.find("English engine text"), std::string::npos);
    EXPECT_NE(page.detail.find(std::to_string(c.code)), std::string::npos);
    // Reload is offered wherever trying again can help.
    EXPECT_EQ(page.offer_reload, c.code != WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT || c.domain != WEBKIT_POLICY_ERROR);
  }
}

// WebKit reports these three as load errors although nothing went wrong: the load was stopped,
// turned into something other than a page, or handed to a plugin. An error page would replace what
// the user was looking at.
TEST(ErrorPageTextTest, StoppedLoadsAndDownloadsShowNoPage) {
  ErrorOwner stopped(WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED, "Load request cancelled");
  ErrorOwner download(WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE, "Frame load");
  ErrorOwner plugin(WEBKIT_PLUGIN_ERROR, WEBKIT_PLUGIN_ERROR_WILL_HANDLE_LOAD, "Plugin");
  EXPECT_TRUE(ShowsNoPage(stopped.error));
  EXPECT_TRUE(ShowsNoPage(download.error));
  EXPECT_TRUE(ShowsNoPage(plugin.error));
}

// Checks the flags one at a time, then all together, then none. The table's order is the order the
// reasons must come in, so a new row belongs at the place where CertificateReasons puts its
// reason.
TEST(ErrorPageTextTest, EachCertificateFlagGivesItsReasonInOrder) {
  struct Case {
    GTlsCertificateFlags flag;
    const char* reason;
  };
  const Case cases[] = {
      {G_TLS_CERTIFICATE_UNKNOWN_CA, "центром сертификации, которому система не доверяет"},
      {G_TLS_CERTIFICATE_BAD_IDENTITY, "не для сервера «host.invalid»"},
      {G_TLS_CERTIFICATE_NOT_ACTIVATED, "ещё не начался"},
      {G_TLS_CERTIFICATE_EXPIRED, "истёк"},
      {G_TLS_CERTIFICATE_REVOKED, "отозван"},
      {G_TLS_CERTIFICATE_INSECURE, "ненадёжным способом"},
      {G_TLS_CERTIFICATE_GENERIC_ERROR, "не прошёл проверку"},
  };
  // Collects the bits of the rows: 1, 2, 4 and so on up to 64 give 127, the value for the combined
  // check.
  unsigned all = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    auto reasons = CertificateReasons(c.flag, "host.invalid");
    // An ASSERT, since reasons[0] is read next and an empty list would have no such element.
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(c.reason), std::string::npos) << reasons[0];
    all |= c.flag;
  }
  auto every = CertificateReasons(GTlsCertificateFlags(all), "host.invalid");
  // Also guards the loop below, which indexes both lists with one counter.
  ASSERT_EQ(every.size(), std::size(cases));
  for (std::size_t i = 0; i < every.size(); ++i) EXPECT_NE(every[i].find(cases[i].reason), std::string::npos);
  // With no flag set there is nothing to translate, yet the list must not be empty. Only the
  // number of reasons is checked, not the wording.
  auto none = CertificateReasons(GTlsCertificateFlags(0), "host.invalid");
  ASSERT_EQ(none.size(), 1u) << "a refused certificate always has a reason";
}

TEST(ErrorPageTextTest, MarkupEscapesEveryOutsideTextAndCarriesNoScript) {
  // Has tags, both kinds of quote and a ready-made entity. The entity must come out as
  // "&amp;amp;": text that already looks escaped is escaped again, so that it reads as it was
  // given.
  const std::string hostile = "<script>alert('x')</script>\"&amp;<img src=x onerror=alert(1)>";
  FailurePage page{hostile, hostile, hostile};
  page.address = hostile;
  page.detail = hostile;
  page.reasons = {hostile};
  page.certificate = {{hostile, hostile}};
  // The apostrophe and ">" would end a single-quoted href and its tag if they were copied as they
  // are.
  page.continue_href = "trundel-error:continue/'><script>x</script>";
  std::string html = FailurePageHtml(page);
  // Searched without the closing ">", so a script tag with attributes would be caught too.
  EXPECT_EQ(html.find("<script"), std::string::npos) << html;
  EXPECT_EQ(html.find("<img"), std::string::npos) << html;
  EXPECT_NE(html.find("href='trundel-error:continue/&apos;&gt;&lt;script&gt;x&lt;/script&gt;'"), std::string::npos)
      << "an attribute was broken out of: " << html;
  EXPECT_NE(html.find("<h2>&lt;script&gt;alert(&apos;x&apos;)&lt;/script&gt;&quot;&amp;amp;&lt;img"), std::string::npos)
      << html;
  // The page's content policy is a second barrier: it blocks scripts and outside resources even if
  // some markup got through, and allows just the inline styles.
  EXPECT_NE(html.find("content=\"default-src 'none'; style-src 'unsafe-inline'\""), std::string::npos);
  // offer_reload was not set above, so this also fixes that a page offers reload by default.
  EXPECT_NE(html.find("<a class='button' id='reload' href='trundel-error:reload'>Обновить</a>"), std::string::npos);
  EXPECT_NE(html.find("id='continue'"), std::string::npos);
}

// The blocked port gets neither link, a refused connection only the reload. Neither page may offer
// to continue, which the previous test saw on a page with continue_href set.
TEST(ErrorPageTextTest, PagesWithoutAChoiceHaveNoButtonsForIt) {
  std::string blocked = FailurePageHtml(DescribeBlockedPort("http://a.invalid:25/"));
  EXPECT_EQ(blocked.find("id='reload'"), std::string::npos);
  EXPECT_EQ(blocked.find("id='continue'"), std::string::npos);
  ErrorOwner refused(G_IO_ERROR, G_IO_ERROR_CONNECTION_REFUSED, "refused");
  std::string plain = FailurePageHtml(DescribeLoadFailure("http://a.invalid/", refused.error));
  EXPECT_NE(plain.find("id='reload'"), std::string::npos);
  EXPECT_EQ(plain.find("id='continue'"), std::string::npos);
}

TEST(ErrorPageTextTest, StoppedPageNamesItselfSaysWhyAndShowsItsAddressAsText) {
  const struct {
    StopCause cause;
    const char* why;
  } cases[] = {
      {StopCause::NotAnswering, "(страница не отвечала)"},
      {StopCause::OutOfMemory, "(памяти не хватило)"},
      {StopCause::Crash, "(сбой)"},
  };
  // Brings together the characters that matter in markup: ampersand, angle brackets and both
  // quotes.
  const std::string address = "http://host.invalid/a?x=1&y=<b>bold</b>&q=\"quoted\"&s='single'";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::string html = FailurePageHtml(DescribeStoppedPage(address, c.cause));
    // The title is the same for each cause; only the reason in parentheses changes.
    EXPECT_NE(html.find("<title>Страница перестала работать</title>"), std::string::npos) << html;
    EXPECT_NE(html.find(c.why), std::string::npos) << html;
    // Matched from its label to the closing tag, so the address must be complete, with nothing
    // shortened or added after it.
    EXPECT_NE(html.find("Адрес: http://host.invalid/a?x=1&amp;y=&lt;b&gt;bold&lt;/b&gt;&amp;q=&quot;quoted&quot;"
                        "&amp;s=&apos;single&apos;</p>"),
              std::string::npos)
        << html;
    // Looks for a bare tag in the whole page, so the page's own markup cannot use <b> either.
    EXPECT_EQ(html.find("<b>"), std::string::npos) << html;
    // Reload is the window's command: a link here would have nothing to
    // answer it.
    EXPECT_EQ(html.find("id='reload'"), std::string::npos) << html;
  }
}

// The host comes without user, port, path or the brackets of an IPv6 address, and an address that
// has none gives "" instead of an error.
TEST(ErrorPageTextTest, HostIsTheEnginesNameOfIt) {
  EXPECT_EQ(HostOf("https://intranet.example:8443/a?b"), "intranet.example");
  EXPECT_EQ(HostOf("https://[::1]:8443/"), "::1");
  EXPECT_EQ(HostOf("https://127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(HostOf("not an address"), "");
  // What follows the @ is part of a mail address, not a host: without "//" the address has no host
  // part.
  EXPECT_EQ(HostOf("mailto:a@b.invalid"), "");
}

}  // namespace
