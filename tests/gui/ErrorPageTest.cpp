// The pages the browser control shows for loads that fail, over the real
// engine and servers on 127.0.0.1: their Russian texts, Reload, a bad
// certificate's page and its Continue (which no page can forge), and the
// addresses the engine cannot show (mail goes to the desktop, nothing else
// is started).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/support/gobject_ptr.h"
#include "platform/testing.h"
#include "platform/web_browser.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Seams.h"
#include "support/Slow.h"
#include "support/TestServer.h"
#include "support/Wait.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::TestServer;

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string CertificateFile = TRUNDEL_SOURCE_DIR "/tests/fixtures/self-signed.pem";

class TBrowserWindow : public Form {
 public:
  TBrowserWindow() : Form("BrowserWindow") {
    SetCaption("Error pages"_a);
    SetClientSize(800, 600);
    Fill(WebBrowser);
  }
  TWebBrowser WebBrowser{"WebBrowser"};
};

// A view of a context of its own, as a new run of the program has. Does
// nothing but create it: the engine keeps a few blocks of every view it
// makes (tests/sanitizer/lsan.supp).
// Kept as a frame of its own (no inlining, no tail call), for the entry to
// find it.
__attribute__((noinline, optimize("no-optimize-sibling-calls"))) GtkWidget* FreshContextView(
    WebKitWebContext* context) {
  return webkit_web_view_new_with_context(context);
}

// A port where nothing listens: a server's, just closed.
int ClosedPort() {
  TestServer probe;
  return probe.Port();
}

class ErrorPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().Initialize();
    window_ = std::make_unique<TBrowserWindow>();
    Browser().OnBeforeNavigate = [this](Object&, const WideString& url) {
      events_.push_back("before-navigate " + WideToUtf8(url));
    };
    Browser().OnDownloadBegin = [this](Object&) { events_.push_back("download-begin"); };
    Browser().OnDownloadComplete = [this](Object&) {
      events_.push_back("download-complete");
      ++completes_;
    };
    window_->Show();
  }
  void TearDown() override { window_.reset(); }

  TWebBrowser& Browser() { return window_->WebBrowser; }
  WebKitWebView* View() { return WEBKIT_WEB_VIEW(WidgetOf(Browser())); }

  // A failed wait reports what the control showed at the deadline.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = 20s) {
    return testing_support::WaitFor({}, done, [this] { return testing_support::BrowserState(Browser()); }, timeout);
  }
  std::string Text() { return EvaluateInPage(Browser(), "document.body ? document.body.innerText : ''"); }
  ::testing::AssertionResult WaitForText(const std::string& part, std::chrono::milliseconds timeout = 20s) {
    return testing_support::WaitFor(
        "a page reading «" + part + "»", [&] { return !Busy(Browser()) && Text().find(part) != std::string::npos; },
        [this] {
          return testing_support::BrowserState(Browser()) + ", text «" + testing_support::Abridged(Text()) + "»";
        },
        timeout);
  }
  void Load(const std::string& address, std::chrono::milliseconds timeout = 20s) {
    int before = completes_;
    Browser().Navigate(Utf8ToWide(address));
    ASSERT_TRUE(WaitFor([&] { return completes_ > before && !Busy(Browser()); }, timeout)) << address;
  }
  // Clicks an element of the page with the real pointer, as the user does.
  void ClickElement(const std::string& id) {
    std::string script = "(function(){var e=document.getElementById('" + id +
                         "');if(!e)return '';var r=e.getBoundingClientRect();"
                         "return Math.round(r.left+r.width/2)+','+Math.round(r.top+r.height/2);})()";
    std::string at = EvaluateInPage(Browser(), script.c_str());
    ASSERT_NE(at.find(','), std::string::npos) << "no element " << id << " on the page";
    int x = std::stoi(at.substr(0, at.find(','))), y = std::stoi(at.substr(at.find(',') + 1));
    testing_support::ClickWithPointer(WidgetOf(Browser()), x, y);
  }
  std::string ContinueHref() {
    return EvaluateInPage(Browser(), "(document.getElementById('continue')||{}).href||''");
  }

  struct ErrorCase {
    const char* what;
    std::string address;
    std::string heading;
    std::string explanation;  // a part of what happened, in plain words
    bool reload;
    std::chrono::milliseconds wait = 20s;
  };

  // Loads the address and checks the error page that comes in its place.
  void ExpectErrorPage(const ErrorCase& c) {
    SCOPED_TRACE(c.what);
    events_.clear();
    Load(c.address, c.wait);
    ASSERT_TRUE(WaitForText(c.heading, c.wait)) << Text();
    std::string text = Text();
    EXPECT_EQ(text.find(c.heading), 0u) << text;
    EXPECT_NE(text.find(c.explanation), std::string::npos) << text;
    EXPECT_NE(text.find("Адрес: " + c.address), std::string::npos) << text;
    EXPECT_EQ(EvaluateInPage(Browser(), "document.getElementById('reload') ? 'yes' : 'no'"), c.reload ? "yes" : "no");
    // The engine's English text is at most the small print at the end.
    for (const char* english : {"Could not", "Error ", "can’t", "Unacceptable", "failed"}) {
      std::size_t at = text.find(english);
      EXPECT_TRUE(at == std::string::npos ||
                  EvaluateInPage(Browser(), "document.querySelector('.detail').innerText").find(english) !=
                      std::string::npos)
          << english << " outside the detail: " << text;
    }
    EXPECT_EQ(WideToUtf8(LocationURL(Browser())), c.address);
    // The page has no title of its own: the control names the address.
    EXPECT_EQ(WideToUtf8(Browser().LocationName()), c.address);
    // The failed load ends, then the error page arrives and ends; a blocked
    // port's empty page, which the engine commits instead of failing, is
    // not reported.
    std::vector<std::string> events{"before-navigate " + c.address, "download-complete", "download-begin",
                                    "download-complete"};
    if (c.heading == "Порт закрыт для страниц") events.erase(events.begin() + 1);
    EXPECT_EQ(events_, events);
  }

  TestServer server_;
  testing_support::RecordingShell shell_;
  std::unique_ptr<TBrowserWindow> window_;
  std::vector<std::string> events_;
  int completes_ = 0;
};

TEST_F(ErrorPageTest, EachFailureShowsItsRussianPageInPlaceOfTheAddress) {
  const int closed = ClosedPort();
  const ErrorCase cases[] = {
      {"refused", "http://127.0.0.1:" + std::to_string(closed) + "/page", "Сервер не принимает соединение",
       "Сервер «127.0.0.1» отказал в соединении", true},
      {"unknown host", "http://nowhere.trundel-test.invalid/", "Сервер не найден",
       "Сервер «nowhere.trundel-test.invalid» не найден", true},
      {"blocked port", "http://127.0.0.1:25/", "Порт закрыт для страниц", "который служит другим программам", false},
      {"unknown scheme", "trundel-nothing:thing", "Адрес не может быть открыт",
       "Программа не открывает адреса вида «trundel-nothing:»", true},
      {"missing file", "file:///nonexistent-trundel/page.html", "Файл не найден", "Файла по этому адресу нет", true},
  };
  for (const ErrorCase& c : cases) ExpectErrorPage(c);
  EXPECT_TRUE(shell_.requests.empty());
}

TEST_F(ErrorPageTest, ACyrillicAddressAndHostAreNamedInLettersWhereTheyCannotPassForOthers) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort());
  struct Case {
    const char* what;
    std::string address;  // as the engine names it
    std::string shown;    // on the page's address line
    std::string names;    // a part of what happened
  };
  const Case cases[] = {
      {"Cyrillic path, refused", refused + "/index.php/%D0%9F%D1%80%D0%BE%D0%B2%D0%B5%D1%80%D0%BA%D0%B0%20%2F",
       refused + "/index.php/Проверка%20%2F", "Сервер «127.0.0.1» отказал"},
      {"Cyrillic host, not found", "http://xn--e1afmkfd.trundel-test.invalid/%D0%B0?q=%D0%B1",
       "http://пример.trundel-test.invalid/а?q=б", "Сервер «пример.trundel-test.invalid» не найден"},
      {"Cyrillic host that reads as Latin, not found", "http://xn--n1aahb.trundel-test.invalid/%E2%80%AE",
       "http://xn--n1aahb.trundel-test.invalid/%E2%80%AE", "Сервер «xn--n1aahb.trundel-test.invalid» не найден"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    events_.clear();
    Load(c.address);
    ASSERT_TRUE(WaitForText(c.names)) << Text();
    const std::string text = Text();
    EXPECT_NE(text.find("Адрес: " + c.shown + "\n"), std::string::npos) << text;
    // Shown only: the engine's address is the one the page stands for, and
    // the one the program heard of.
    EXPECT_EQ(WideToUtf8(LocationURL(Browser())), c.address);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_.front(), "before-navigate " + c.address);
  }
}

// A test of its own, for it waits out the engine's own timer.
TEST_F(ErrorPageTest, AServerThatNeverAnswersShowsItsRussianPage) {
  // The handshake never ends: the engine's early connection to the server,
  // made as the navigation starts, gives up after ten seconds on a quiet
  // machine (more than a minute on a busy one), and the load that took it
  // over ends cancelled. Cancelled that late it is a server not answering,
  // loaded no more than once.
  ExpectErrorPage({"https to a plain server", "https://127.0.0.1:" + std::to_string(server_.Port()) + "/",
                   "Сервер не отвечает", "не ответил вовремя", true, 150s});
  EXPECT_TRUE(shell_.requests.empty());
}
// It waits out the engine's own timer, which a busy machine stretches past
// a minute.
SLOW_TEST_WITH_TIMEOUT(ErrorPageTest, AServerThatNeverAnswersShowsItsRussianPage, 300);

TEST_F(ErrorPageTest, FailedLoadKeepsTheUsualEventsAndTheHistory) {
  server_.AddHtml("/first", "First");
  Load(server_.Url("/first"));
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  events_.clear();
  Load(refused);
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));
  EXPECT_EQ(events_, (std::vector<std::string>{"before-navigate " + refused, "download-complete", "download-begin",
                                               "download-complete"}));
  // The error page stands in the failed address's place: back is the page
  // before, forward tries the address again.
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(View());
  EXPECT_EQ(g_list_length(webkit_back_forward_list_get_back_list(list)), 1u);
  Browser().GoBack();
  ASSERT_TRUE(WaitFor([&] { return Browser().LocationName() == u"First" && !Busy(Browser()); }));
  Browser().GoForward();
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), refused);
  EXPECT_FALSE(webkit_web_view_can_go_forward(View()));
}

TEST_F(ErrorPageTest, ReloadOnThePageRetriesAndThePageComesWhenTheServerIsBack) {
  server_.AddHtml("/first", "First");
  Load(server_.Url("/first"));
  const int port = ClosedPort();
  const std::string address = "http://127.0.0.1:" + std::to_string(port) + "/back";
  Load(address);
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));

  // Still down: the same page again, after a new attempt. The click reaches
  // the page through the X server; until the attempt has ended, the old page
  // is still there and reads the same.
  events_.clear();
  int before = completes_;
  ClickElement("reload");
  ASSERT_TRUE(WaitFor([&] { return completes_ > before && !Busy(Browser()); }));
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));
  ASSERT_FALSE(events_.empty());
  EXPECT_EQ(events_.front(), "before-navigate " + address) << "Reload on the page is the control's reload";

  TestServer back(TestServer::Listen{.port = port, .certificate_file = ""});
  back.AddHtml("/back", "Back again", "<p>The server is back.</p>");
  ClickElement("reload");
  ASSERT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Back again" && !Busy(Browser()); }));
  EXPECT_EQ(Text(), "The server is back.");
  EXPECT_EQ(back.RequestCount("/back"), 1);
  // The retry took the error page's place in the history.
  Browser().GoBack();
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"First" && !Busy(Browser()); }));
}

// The error page's «Обновить» acts only from the error page on show: the
// same link in another page, clicked by the user, reloads nothing.
TEST_F(ErrorPageTest, ReloadLinkActsOnlyFromTheErrorPageOnShow) {
  server_.AddHtml("/bait", "Bait", "<a id='bait' href='trundel-error:reload' style='font-size:40px'>Reload me</a>");
  const std::string refused = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/";
  Load(refused);
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));
  Load(server_.Url("/bait"));
  events_.clear();
  ClickElement("bait");
  RunFor(500ms);
  EXPECT_EQ(server_.RequestCount("/bait"), 1) << "the page was reloaded";
  EXPECT_TRUE(events_.empty()) << events_.front();
  EXPECT_EQ(Browser().LocationName(), u"Bait");
  // On the error page itself, the same click retries.
  Browser().GoBack();
  ASSERT_TRUE(WaitForText("Сервер не принимает соединение"));
  events_.clear();
  ClickElement("reload");
  ASSERT_TRUE(WaitFor([&] { return !events_.empty() && !Busy(Browser()); }));
  EXPECT_EQ(events_.front(), "before-navigate " + refused);
}

TEST_F(ErrorPageTest, AddressAndEngineTextAreShownAsTextNeverAsMarkup) {
  const std::string address = "trundel-nothing:<img src=x id=injected>&amp;<b>bold</b>";
  Load(address);
  ASSERT_TRUE(WaitForText("Адрес не может быть открыт"));
  EXPECT_EQ(EvaluateInPage(Browser(), "String(document.querySelectorAll('img,b,#injected').length)"), "0");
  std::string text = Text();
  EXPECT_NE(text.find("<b>bold</b>"), std::string::npos) << text;
  EXPECT_NE(text.find("&amp;"), std::string::npos) << text;
}

TEST_F(ErrorPageTest, StopShowsNoErrorPage) {
  server_.AddHtml("/first", "First", "<p>first page</p>");
  server_.AddHtml("/slow", "Slow", "", 10000);
  Load(server_.Url("/first"));
  events_.clear();
  Browser().Navigate(Utf8ToWide(server_.Url("/slow")));
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/slow") == 1; }));
  const int before = completes_;
  Browser().Stop();
  ASSERT_TRUE(WaitFor([&] { return completes_ > before && !Busy(Browser()); }));
  RunFor(300ms);
  EXPECT_EQ(Text(), "first page");
  EXPECT_EQ(Browser().LocationName(), u"First");
  EXPECT_EQ(events_, (std::vector<std::string>{"before-navigate " + server_.Url("/slow"), "download-complete"}));
}

TEST_F(ErrorPageTest, NavigationThatBecomesADownloadShowsNoErrorPage) {
  testing_support::ScriptedSaveDialog save_dialog;
  server_.AddHtml("/page", "Page", "<p>the page</p>");
  server_.Add("/file", {"data", "text/plain", 0, {{"Content-Disposition", "attachment; filename=\"file.txt\""}}});
  Load(server_.Url("/page"));
  Browser().Navigate(Utf8ToWide(server_.Url("/file")));
  ASSERT_TRUE(WaitFor([&] { return save_dialog.Open() && !Busy(Browser()); }));
  save_dialog.Answer(std::nullopt);
  RunFor(300ms);
  EXPECT_EQ(Text(), "the page");
  EXPECT_EQ(Browser().LocationName(), u"Page");
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), server_.Url("/page"));
}

class CertificateTest : public ErrorPageTest {
 protected:
  void SetUp() override {
    ErrorPageTest::SetUp();
    // «Продолжить» waits this long after its page shows before it takes a
    // click; the user's click below comes after it.
    internal::SetGrantDelay(GrantDelay);
    secure_.AddHtml("/secret", "Secret", "<p>behind the certificate</p>");
    secure_.AddHtml("/other", "Other", "<p>another page</p>");
  }
  void TearDown() override {
    ErrorPageTest::TearDown();
    internal::SetGrantDelay(1s);
  }
  static constexpr auto GrantDelay = 200ms;
  std::string SecretUrl() const { return secure_.Url("/secret"); }
  // Loads the address and tells whether the certificate's page came, and
  // at once: the engine's early connection to the server meets the
  // certificate first and is cancelled, and the load must not come back
  // cancelled with it (the «Сервер не отвечает» page).
  //
  // The page already shown is marked first, for the old page not to be taken
  // for the new load's answer while that is still on its way.
  bool LoadShowsCertificatePage(const std::string& address) {
    EvaluateInPage(Browser(), "document.shownBefore = true; ''");
    // The events of the load that shows the page.
    events_.clear();
    Load(address);
    std::string heading;
    testing_support::WaitFor(
        "the load's own page",
        [&] {
          if (Busy(Browser()) || EvaluateInPage(Browser(), "String(!!document.shownBefore)") != "false") return false;
          std::string text = Text();
          for (const char* known : {"Подлинность сервера не подтверждена", "Сервер не отвечает"})
            if (text.find(known) == 0) heading = known;
          return !heading.empty();
        },
        [&] { return testing_support::BrowserState(Browser()); });
    return heading == "Подлинность сервера не подтверждена";
  }
  void ShowCertificatePage() { ASSERT_TRUE(LoadShowsCertificatePage(SecretUrl())) << Text(); }
  // The user's click on «Продолжить», once the page takes it.
  void ContinueToSecret() {
    RunFor(GrantDelay + 100ms);
    ClickElement("continue");
    ASSERT_TRUE(testing_support::WaitFor(
        "the page behind the certificate",
        [&] { return Browser().LocationName() == u"Secret" && !Busy(Browser()); },
        [&] {
          return testing_support::BrowserState(Browser()) + ", text «" + testing_support::Abridged(Text(), 300) + "»";
        }));
  }

  TestServer secure_{TestServer::Listen{.port = 0, .certificate_file = CertificateFile}};
};

TEST_F(CertificateTest, PageNamesTheCertificateAndContinueLoadsThePageForThisHostOnly) {
  ShowCertificatePage();
  // The usual events of a failed load and its error page.
  EXPECT_EQ(events_, (std::vector<std::string>{"before-navigate " + SecretUrl(), "download-complete",
                                               "download-begin", "download-complete"}));
  std::string text = Text();
  for (const char* part : {
           "Сервер «127.0.0.1» предъявил сертификат, которому программа не может доверять.",
           "Сертификат выдан центром сертификации, которому система не доверяет",
           "Сертификат выдан не для сервера «127.0.0.1».",
           "Кому выдан:\tO=Trundel Test,CN=intranet.trundel-test.invalid",
           "Кем выдан:\tO=Trundel Test,CN=intranet.trundel-test.invalid",
           "Действителен с:\t19.12.2026 03:01:34 UTC",
           "Действителен до:\t16.12.2036 03:01:34 UTC",
           "Продолжить",
           "Обновить",
       })
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  EXPECT_EQ(text.find("Expired"), std::string::npos);
  EXPECT_EQ(secure_.RequestCount("/secret"), 0) << "a request went through before the user agreed";
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), SecretUrl());

  ContinueToSecret();
  EXPECT_EQ(Text(), "behind the certificate");
  EXPECT_EQ(secure_.RequestCount("/secret"), 1);
  Load(secure_.Url("/other"));
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Other"; })) << "the same host, the same run";

  // Another name of the same server is another host: asked again.
  std::string by_name = "https://localhost:" + std::to_string(secure_.Port()) + "/other";
  EXPECT_TRUE(LoadShowsCertificatePage(by_name)) << Text();
}

TEST_F(CertificateTest, AcceptedCertificateIsNotKeptForANewRun) {
  ShowCertificatePage();
  ContinueToSecret();

  // A new run has a context of its own: the engine asks again.
  auto context = GObjectPtr<WebKitWebContext>::Adopt(webkit_web_context_new_ephemeral());
  auto owned = GObjectPtr<GtkWidget>::Retain(FreshContextView(context.get()));
  GtkWidget* view = owned.get();
  std::optional<unsigned> flags;
  g_signal_connect(view, "load-failed-with-tls-errors",
                   G_CALLBACK(+[](WebKitWebView*, gchar*, GTlsCertificate*, GTlsCertificateFlags found, gpointer data) {
                     *static_cast<std::optional<unsigned>*>(data) = found;
                     return TRUE;
                   }),
                   &flags);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), SecretUrl().c_str());
  ASSERT_TRUE(WaitFor([&] { return flags.has_value(); }));
  EXPECT_EQ(*flags, unsigned(G_TLS_CERTIFICATE_UNKNOWN_CA | G_TLS_CERTIFICATE_BAD_IDENTITY));
  EXPECT_EQ(secure_.RequestCount("/secret"), 1);
  g_signal_handlers_disconnect_by_data(view, &flags);
}

TEST_F(CertificateTest, ContinueCannotBeForged) {
  ShowCertificatePage();
  const std::string genuine = ContinueHref();
  ASSERT_EQ(genuine.rfind("trundel-error:continue/", 0), 0u) << genuine;
  ASSERT_EQ(genuine.size(), std::string("trundel-error:continue/").size() + 32);

  // Asks whether the certificate has been let through: if not, a new load
  // shows the certificate page again at once (its early connection cancelled
  // on the certificate is no answer) and reaches no page.
  auto still_refused = [&] {
    int requests = secure_.RequestCount("/secret");
    return LoadShowsCertificatePage(SecretUrl()) && secure_.RequestCount("/secret") == requests;
  };

  struct Forgery {
    const char* what;
    std::function<void()> attempt;
  };
  const Forgery forgeries[] = {
      {"the program loads the address, with the page's own token",
       [&] { webkit_web_view_load_uri(View(), ContinueHref().c_str()); }},
      {"a click on a link with a wrong token",
       [&] {
         EvaluateInPage(Browser(), "document.getElementById('continue').href='trundel-error:continue/"
                                   "00000000000000000000000000000000'");
         ClickElement("continue");
       }},
      {"the token of an earlier page, after Reload",
       [&] {
         std::string old = ContinueHref();
         ClickElement("reload");
         ASSERT_TRUE(WaitFor([&] { return ContinueHref() != old && !Busy(Browser()); }));
         EvaluateInPage(Browser(), ("document.getElementById('continue').href='" + old + "'").c_str());
         ClickElement("continue");
       }},
      {"another page's script with the genuine token",
       [&] {
         std::string token = ContinueHref();
         server_.AddHtml("/forge", "Forge",
                         "<script>setTimeout(function(){location.href='" + token +
                             "';document.title='Forged';},0)</script>");
         Load(server_.Url("/forge"));
         ASSERT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Forged"; }));
       }},
      {"another page's link with the genuine token, clicked by the user",
       [&] {
         std::string token = ContinueHref();
         server_.AddHtml("/forge-link", "Forge link",
                         "<a id='bait' href='" + token + "' style='font-size:40px'>Prize</a>");
         Load(server_.Url("/forge-link"));
         ClickElement("bait");
         RunFor(200ms);
       }},
      {"a frame of another page with the genuine token",
       [&] {
         std::string token = ContinueHref();
         server_.AddHtml("/forge-frame", "Forge frame", "<iframe src='" + token + "'></iframe>");
         Load(server_.Url("/forge-frame"));
       }},
  };
  for (const Forgery& forgery : forgeries) {
    SCOPED_TRACE(forgery.what);
    ShowCertificatePage();
    forgery.attempt();
    RunFor(200ms);
    EXPECT_TRUE(still_refused()) << Text();
  }
  // The genuine click still works after all that.
  ContinueToSecret();
}

// A page that sends the user to the forged certificate on the first press
// of a double click it asks for: the second lands on «Продолжить» and
// grants nothing, nor does a press held from the page before; a deliberate
// click once the page has been on show does.
TEST_F(CertificateTest, ContinueTakesNoPressFromBeforeThePageNorOneRightAfterIt) {
  // Long enough that the test's own quick click is sure to fall within it.
  constexpr auto delay = 3s;
  internal::SetGrantDelay(delay);
  server_.AddHtml("/bait", "Bait",
                  "<div style='position:fixed;inset:0' onmousedown=\"location.href='" + SecretUrl() +
                      "'\">Double-click to play</div>");
  auto on_certificate_page = [&] {
    return !Busy(Browser()) && Text().find("Подлинность сервера не подтверждена") == 0 && !ContinueHref().empty();
  };
  auto refused = [&] {
    RunFor(500ms);
    return on_certificate_page() && secure_.RequestCount("/secret") == 0;
  };

  // The second click of the double click, as soon as the page is there.
  Load(server_.Url("/bait"));
  testing_support::ClickWithPointer(Browser());
  ASSERT_TRUE(WaitFor(on_certificate_page)) << Text();
  ClickElement("continue");
  EXPECT_TRUE(refused()) << "the click right after the page showed was taken: " << Text();

  // A press made on the page before, released on «Продолжить» well after.
  std::string at = EvaluateInPage(Browser(), "(function(){var r=document.getElementById('continue')"
                                             ".getBoundingClientRect();return Math.round(r.left+r.width/2)+' '+"
                                             "Math.round(r.top+r.height/2);})()");
  int x = std::stoi(at), y = std::stoi(at.substr(at.find(' ') + 1));
  Load(server_.Url("/bait"));
  GtkWidget* view = WidgetOf(Browser());
  int left = 0, top = 0, in_x = 0, in_y = 0;
  gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), x, y, &in_x, &in_y);
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(view)), &left, &top);
  ASSERT_TRUE(testing_support::Xdotool(
      {"mousemove", std::to_string(left + in_x), std::to_string(top + in_y), "sleep", "0.1", "mousedown", "1"}));
  ASSERT_TRUE(WaitFor(on_certificate_page)) << Text();
  RunFor(delay + 500ms);
  ASSERT_TRUE(testing_support::Xdotool({"mouseup", "1"}));
  EXPECT_TRUE(refused()) << "the press from the page before was taken: " << Text();

  // Once the page has been on show for the wait, the user's click works.
  RunFor(delay);
  ContinueToSecret();
  EXPECT_EQ(secure_.RequestCount("/secret"), 1);
}

// Under a window manager: the certificate page's window that comes back to
// the front waits again before «Продолжить» takes a click, as on a first
// show; a click after the wait works.
class CertificateUnderWindowManagerTest : public CertificateTest {
 protected:
  void SetUp() override {
    home_ = fs::path(::testing::TempDir()) / ("trundel-front-" + std::to_string(getpid()));
    fs::create_directories(home_);
    manager_.emplace(home_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
    CertificateTest::SetUp();
  }
  void TearDown() override {
    CertificateTest::TearDown();
    manager_.reset();
    fs::remove_all(home_);
  }
  std::filesystem::path home_;
  std::optional<testing_support::WindowManager> manager_;
};

TEST_F(CertificateUnderWindowManagerTest, ContinueWaitsAgainWhenItsWindowComesBackToTheFront) {
  constexpr auto delay = 3s;
  GtkWindow* main = GTK_WINDOW(gtk_widget_get_toplevel(WidgetOf(Browser())));
  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(main); })) << "the window did not become active";
  ShowCertificatePage();
  internal::SetGrantDelay(delay);
  RunFor(delay + 500ms);
  // Another window takes the front, then the page's window comes back.
  GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(other), "Other");
  gtk_window_set_default_size(GTK_WINDOW(other), 300, 200);
  gtk_widget_show(other);
  gtk_window_present(GTK_WINDOW(other));
  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(GTK_WINDOW(other)) && !gtk_window_is_active(main); }))
      << "the other window did not take the front";
  gtk_widget_destroy(other);
  gtk_window_present(main);
  ASSERT_TRUE(WaitFor([&] { return gtk_window_is_active(main); })) << "the window did not come back";
  ClickElement("continue");
  RunFor(500ms);
  EXPECT_EQ(secure_.RequestCount("/secret"), 0) << "the click right after the window came back was taken";
  EXPECT_EQ(Text().find("Подлинность сервера не подтверждена"), 0u) << Text();
  RunFor(delay);
  ContinueToSecret();
}

TEST_F(ErrorPageTest, MailLinkGoesToTheDesktopAndThePageStays) {
  server_.AddHtml("/contact", "Contact",
                  "<a id='mail' href='mailto:office@trundel-test.invalid?subject=Hello' style='font-size:40px'>"
                  "Write</a>");
  Load(server_.Url("/contact"));
  events_.clear();
  ClickElement("mail");
  ASSERT_TRUE(WaitFor([&] { return shell_.requests.size() == 1; }));
  EXPECT_EQ(shell_.requests[0].operation, "open");
  EXPECT_EQ(shell_.requests[0].file, "mailto:office@trundel-test.invalid?subject=Hello");
  RunFor(200ms);
  EXPECT_EQ(Browser().LocationName(), u"Contact");
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), server_.Url("/contact"));
  EXPECT_TRUE(events_.empty()) << "nothing loads: " << events_.front();

  // A page's script sends no mail by itself: one per user action.
  EvaluateInPage(Browser(), "setTimeout(function(){location.href='mailto:spam@trundel-test.invalid';"
                            "document.title='Scripted';},0)");
  ASSERT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Scripted"; }));
  RunFor(200ms);
  EXPECT_EQ(shell_.requests.size(), 1u);
  ClickElement("mail");
  EXPECT_TRUE(WaitFor([&] { return shell_.requests.size() == 2; }));
}

// A page that sends itself to a mail address as it loads: the typed
// address and Reload asked it for nothing, and no mail program starts. The user's own typed mail address and click do start it.
TEST_F(ErrorPageTest, MailAddressAPageLoadsWithItStartsNothingButTheUsersOwnDo) {
  // Loaded anew each time, never from the back-forward cache, so that its
  // script runs again.
  server_.Add("/mailer", {.body = "<!DOCTYPE html><title>Mailer</title>"
                                  "<a id='mail' href='mailto:office@trundel-test.invalid' style='font-size:40px'>"
                                  "Write</a><script>location.href='mailto:spam@trundel-test.invalid?body=page'</script>",
                          .headers = {{"Cache-Control", "no-store"}}});
  const std::string mailer = server_.Url("/mailer");
  struct Command {
    const char* what;
    std::function<void()> run;
  };
  const Command commands[] = {
      {"a typed address", [&] { Browser().Navigate(Utf8ToWide(mailer)); }},
      {"Reload", [&] { Browser().Refresh(); }},
  };
  for (const Command& command : commands) {
    SCOPED_TRACE(command.what);
    int asked = server_.RequestCount("/mailer");
    command.run();
    ASSERT_TRUE(WaitFor([&] {
      return server_.RequestCount("/mailer") > asked && Browser().LocationName() == u"Mailer" && !Busy(Browser());
    }));
    RunFor(300ms);
    EXPECT_TRUE(shell_.requests.empty()) << shell_.requests.front().file;
  }
  Browser().Navigate(u"mailto:me@trundel-test.invalid");
  ASSERT_TRUE(WaitFor([&] { return shell_.requests.size() == 1; }));
  EXPECT_EQ(shell_.requests[0].file, "mailto:me@trundel-test.invalid");
  ClickElement("mail");
  ASSERT_TRUE(WaitFor([&] { return shell_.requests.size() == 2; }));
  EXPECT_EQ(shell_.requests[1].file, "mailto:office@trundel-test.invalid");
}

TEST_F(ErrorPageTest, UnknownSchemeFromAPageShowsTheErrorPageAndStartsNothing) {
  server_.AddHtml("/links", "Links",
                  "<a id='odd' href='trundel-unknown://do/something' style='font-size:40px'>Odd</a>");
  Load(server_.Url("/links"));
  ClickElement("odd");
  ASSERT_TRUE(WaitForText("Адрес не может быть открыт")) << Text();
  EXPECT_NE(Text().find("«trundel-unknown:»"), std::string::npos);
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), "trundel-unknown://do/something");
  EXPECT_TRUE(shell_.requests.empty());
  Browser().GoBack();
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Links" && !Busy(Browser()); }));
}

// A server's redirect to an address the engine refuses as a page of its own:
// the error page says so, stands under the address asked for, and neither
// the page's «Обновить» nor the Reload command ever loads the refused one.
TEST_F(ErrorPageTest, RedirectToARefusedAddressNamesItAndNeverLoadsIt) {
  struct RedirectCase {
    const char* what;
    std::string target;
    std::string explanation;  // a part of what happened, in plain words
  };
  const std::string evil = "<title>Evil</title><script>document.title='Evil'</script><p>evil</p>";
  const RedirectCase cases[] = {
      {"a page written into the address", "data:text/html," + evil, "на адрес вида «data:»"},
      {"a script", "javascript:document.title='Evil'", "на адрес вида «javascript:»"},
      {"another scheme", "trundel-other:thing", "на адрес вида «trundel-other:»"},
      {"a port of another service", "http://127.0.0.1:25/", "на порт, который служит другим программам"},
  };
  server_.AddHtml("/first", "First");
  Load(server_.Url("/first"));
  for (const RedirectCase& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Add("/moved", {.body = "", .headers = {{"Location", c.target}}, .status = 302});
    const std::string address = server_.Url("/moved");
    Load(address);
    ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
    std::string text = Text();
    EXPECT_NE(text.find("Сервер «127.0.0.1» переслал запрос " + c.explanation), std::string::npos) << text;
    EXPECT_NE(text.find("Адрес: " + address), std::string::npos) << text;
    EXPECT_EQ(WideToUtf8(LocationURL(Browser())), address);
    // Retried by the page's button, then by the command: the server is
    // asked again, and sends the same refused address.
    int asked = server_.RequestCount("/moved");
    ClickElement("reload");
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/moved") > asked && !Busy(Browser()); })) << Text();
    ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
    Browser().Refresh();
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/moved") > asked + 1 && !Busy(Browser()); })) << Text();
    ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
    EXPECT_EQ(WideToUtf8(LocationURL(Browser())), address);
    EXPECT_NE(Browser().LocationName(), u"Evil");
  }
  // The same through a link aimed at a new window, which opens here.
  server_.Add("/moved", {.body = "", .headers = {{"Location", cases[0].target}}, .status = 302});
  server_.AddHtml("/link", "Link", "<a id='away' target='_blank' href='/moved' style='font-size:40px'>Away</a>");
  Load(server_.Url("/link"));
  const int asked = server_.RequestCount("/moved");
  ClickElement("away");
  ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
  EXPECT_NE(Text().find("Адрес: " + server_.Url("/moved")), std::string::npos) << Text();
  Browser().Refresh();
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/moved") == asked + 2 && !Busy(Browser()); }));
  ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
  EXPECT_NE(Browser().LocationName(), u"Evil");
  EXPECT_TRUE(shell_.requests.empty());
}


// A server's redirect of the top page to a file of this computer, in the
// ways a hostile server may send it: the engine ends the page's process
// (platform/web/error_pages.cpp says why), and the refused redirect's page
// comes in place of the crash page, under the address asked for. The file
// is never shown, and Reload asks the server again.
class RedirectToAFileTest : public ErrorPageTest {
 protected:
  void SetUp() override {
    ErrorPageTest::SetUp();
    folder_ = fs::path(::testing::TempDir()) / ("trundel-redirect-" + std::to_string(getpid()));
    fs::create_directories(folder_);
    secret_ = folder_ / "secret.html";
    std::ofstream(secret_) << "<title>Secret</title><p>" << SecretText << "</p>";
  }
  void TearDown() override {
    ErrorPageTest::TearDown();
    fs::remove_all(folder_);
  }
  // The refused redirect's page is on show for `address`, and nothing else.
  void ExpectRefusedFor(const std::string& address, const std::string& explanation) {
    ASSERT_TRUE(WaitForText("Пересылка на этот адрес запрещена")) << Text();
    std::string text = Text();
    EXPECT_NE(text.find(explanation), std::string::npos) << text;
    EXPECT_NE(text.find("Адрес: " + address), std::string::npos) << text;
    EXPECT_EQ(text.find("перестала работать"), std::string::npos) << text;
    EXPECT_EQ(text.find(SecretText), std::string::npos) << text;
    EXPECT_EQ(WideToUtf8(LocationURL(Browser())), address);
    EXPECT_NE(Browser().LocationName(), u"Secret");
  }

  static constexpr char SecretText[] = "trundel-secret-text";
  fs::path folder_;
  fs::path secret_;
};

TEST_F(RedirectToAFileTest, TheRefusedRedirectsPageComesInPlaceOfACrash) {
  struct FileCase {
    const char* what;
    int status;
    std::string target;
  };
  const std::string file = "file://" + secret_.string();
  const FileCase cases[] = {
      {"found", 302, file},
      {"temporary, upper-case scheme", 307, "FILE://" + secret_.string()},
      {"permanent, with a host", 308, "file://trundel-host.invalid" + secret_.string()},
      {"see other", 303, file},
  };
  server_.AddHtml("/first", "First");
  Load(server_.Url("/first"));
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.what);
    server_.Add("/moved", {.body = "", .headers = {{"Location", c.target}}, .status = c.status});
    const std::string address = server_.Url("/moved");
    Load(address);
    ExpectRefusedFor(address, "Сервер «127.0.0.1» переслал запрос на файл этого компьютера");
    EXPECT_NE(Text().find("Адрес пересылки: file://"), std::string::npos) << Text();
    // Retried by the page's button, then by the command.
    int asked = server_.RequestCount("/moved");
    ClickElement("reload");
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/moved") > asked && !Busy(Browser()); })) << Text();
    ExpectRefusedFor(address, "на файл этого компьютера");
    Browser().Refresh();
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/moved") > asked + 1 && !Busy(Browser()); })) << Text();
    ExpectRefusedFor(address, "на файл этого компьютера");
  }
  // A process that has shown a local page ends for none of it: the engine
  // fails the load as cancelled instead, and the page is the same.
  std::ofstream(folder_ / "local.html") << "<title>Local</title><p>local</p>";
  Load("file://" + (folder_ / "local.html").string());
  server_.Add("/moved", {.body = "", .headers = {{"Location", file}}, .status = 302});
  Load(server_.Url("/moved"));
  ExpectRefusedFor(server_.Url("/moved"), "на файл этого компьютера");
  // A chain of redirects that ends at the file stands under its first
  // address; so does a link aimed at a new window, which opens here.
  server_.Add("/moved", {.body = "", .headers = {{"Location", file}}, .status = 302});
  server_.Add("/hop", {.body = "", .headers = {{"Location", "/moved"}}, .status = 301});
  Load(server_.Url("/hop"));
  ExpectRefusedFor(server_.Url("/hop"), "на файл этого компьютера");
  server_.AddHtml("/link", "Link", "<a id='away' target='_blank' href='/moved' style='font-size:40px'>Away</a>");
  Load(server_.Url("/link"));
  ClickElement("away");
  ExpectRefusedFor(server_.Url("/moved"), "на файл этого компьютера");
  // Back goes to the page before, which the end of the process did not
  // take along.
  Browser().GoBack();
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Link" && !Busy(Browser()); }));
}

// A frame sent to the file ends the whole page's process: the page says
// why, under the page's own address.
TEST_F(RedirectToAFileTest, AFrameSentToAFileNamesTheRedirectForThePage) {
  server_.Add("/moved", {.body = "", .headers = {{"Location", "file://" + secret_.string()}}, .status = 302});
  server_.AddHtml("/framed", "Framed", "<p>outer</p><iframe src='/moved'></iframe>");
  Load(server_.Url("/framed"));
  ExpectRefusedFor(server_.Url("/framed"), "переслал рамку этой страницы на файл этого компьютера");
}

// A page whose picture and link name a local file keeps its process: the
// refusal it reported names no later crash, which gets the crash page.
TEST_F(RedirectToAFileTest, ARefusedPictureOfAPageNamesNoLaterCrash) {
  const std::string file = "file://" + secret_.string();
  server_.AddHtml("/picture", "Picture",
                  "<img src='" + file + "'><a id='local' href='" + file + "' style='font-size:40px'>Local</a>");
  Load(server_.Url("/picture"));
  ClickElement("local");
  // A question to the page goes after the view's own to the module: its
  // answer has come back by the time this one does.
  EXPECT_EQ(EvaluateInPage(Browser(), "document.title"), "Picture");
  std::vector<pid_t> victims = testing_support::WebProcesses();
  ASSERT_FALSE(victims.empty()) << "no web process found";
  for (pid_t victim : victims) kill(victim, SIGKILL);
  ASSERT_TRUE(WaitForText("Страница перестала работать")) << Text();
  EXPECT_EQ(Text().find("Пересылка"), std::string::npos) << Text();
}

// A local page's link to another local file is no redirect: it loads.
TEST_F(RedirectToAFileTest, ALocalPageStillOpensAnotherLocalFile) {
  std::ofstream(folder_ / "start.html") << "<title>Start</title><a id='next' href='secret.html' "
                                           "style='font-size:40px'>Next</a>";
  Load("file://" + (folder_ / "start.html").string());
  ClickElement("next");
  ASSERT_TRUE(WaitForText(SecretText)) << Text();
  EXPECT_EQ(Browser().LocationName(), u"Secret");
}

}  // namespace
