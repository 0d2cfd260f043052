// Faults from outside the program: a page engine that dies while a page
// loads, and a home page that nothing answers. The program must go on.
#include <signal.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "Settings.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;
using testing_support::WebProcesses;

namespace {

const WideString StoppedTitle = u"Страница перестала работать";

class FaultTest : public ProgramTest {
 protected:
  bool Loading() const { return Busy(Main().WebBrowser); }
  WideString Name() const { return Main().WebBrowser.LocationName(); }
};

TEST_F(FaultTest, WebProcessKilledWhileAPageLoadsTwentyTimesInARow) {
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  const std::string page = server_.Url("/page");
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // The answer is held back, so the page is still loading when the
    // engine's process dies.
    server_.AddHtml("/page", "Real page", "<p>The real page.</p>", 5000);
    int requests = server_.RequestCount("/page");
    Main().ComboBox.SetText(Utf8ToAnsi(page));
    Main().GoButton.Click();
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/page") > requests; }));
    ASSERT_TRUE(Loading());

    // Half the rounds end the process through the engine, half as a crash.
    if (round % 2 == 0) {
      webkit_web_view_terminate_web_process(ViewOf(Main().WebBrowser));
    } else {
      std::vector<pid_t> victims = testing_support::WebProcesses();
      ASSERT_FALSE(victims.empty()) << "no web process found";
      for (pid_t victim : victims) kill(victim, SIGKILL);
    }

    // The page area says the page stopped working; the load ends as usual.
    ASSERT_TRUE(WaitFor([&] { return Name() == StoppedTitle && !Loading(); })) << WideToUtf8(Name());
    EXPECT_TRUE(WaitFor([&] { return StatusText() == "Выполнено"; })) << StatusText();
    EXPECT_FALSE(Main().Animate1.Playing());
    EXPECT_FALSE(App().Terminated());
    EXPECT_TRUE(Main().Visible());
    if (round == 0) {
      std::string text = EvaluateInPage(Main().WebBrowser, "document.body.innerText");
      EXPECT_NE(text.find("Страница перестала работать"), std::string::npos) << text;
      EXPECT_NE(text.find("Обновить"), std::string::npos) << text;
      EXPECT_NE(text.find(page), std::string::npos) << text;
    }

    // Reload asks the server again and the real page comes back.
    server_.AddHtml("/page", "Real page", "<p>The real page.</p>");
    Main().ReloadButton.Click();
    ASSERT_TRUE(WaitFor([&] {
      return server_.RequestCount("/page") > requests + 1 && Name() == u"Real page" && !Loading();
    })) << WideToUtf8(Name());
    EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "document.body.innerText"), "The real page.");
  }
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
}

// The address is the page's text, not its markup: character references in
// it are shown as they are written.
TEST_F(FaultTest, StoppedPageShowsTheAddressAsItIsWritten) {
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  server_.AddHtml("/page", "Real page", "<p>The real page.</p>");
  LoadAndWait(server_.Url("/page") + "?q=&lt;b&gt;&amp;&quot;x&quot;");
  const std::string address = WideToUtf8(LocationURL(Main().WebBrowser));
  ASSERT_NE(address.find("&lt;b&gt;&amp;&quot;x&quot;"), std::string::npos) << address;
  std::vector<pid_t> victims = WebProcesses();
  ASSERT_FALSE(victims.empty()) << "no web process found";
  for (pid_t victim : victims) kill(victim, SIGKILL);
  ASSERT_TRUE(WaitFor([&] { return Name() == StoppedTitle && !Loading(); })) << WideToUtf8(Name());
  std::string text = EvaluateInPage(Main().WebBrowser, "document.body.innerText");
  EXPECT_NE(text.find("Адрес: " + address), std::string::npos) << text;
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "String(document.querySelectorAll('b').length)"), "0");
  EXPECT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), address);
}

TEST_F(FaultTest, UnreachableHomePageShowsItsErrorPageWithTheUsualEvents) {
  // Nothing listens at the test build's home page.
  const WideString home = Utf8ToWide(settings::HomePageAddress);
  WriteRemarkFile("Remark\r\n");
  app::StartUp();
  TWebBrowser& browser = Main().WebBrowser;
  std::vector<std::string> events;
  auto before = browser.OnBeforeNavigate;
  auto begin = browser.OnDownloadBegin;
  auto complete = browser.OnDownloadComplete;
  browser.OnBeforeNavigate = [&](Object& sender, const WideString& url) {
    events.push_back("before-navigate " + WideToUtf8(url));
    before(sender, url);
  };
  browser.OnDownloadBegin = [&](Object& sender) {
    events.push_back("download-begin");
    begin(sender);
  };
  browser.OnDownloadComplete = [&](Object& sender) {
    events.push_back("download-complete");
    complete(sender);
  };
  App().ShowMainForm();
  // The failed load completes; then the error page arrives and
  // completes in its turn.
  ASSERT_TRUE(WaitFor([&] { return events.size() >= 4 && !Loading(); }));
  RunFor(std::chrono::milliseconds(100));

  EXPECT_EQ(events, (std::vector<std::string>{"before-navigate " + WideToUtf8(home), "download-complete",
                                               "download-begin", "download-complete"}));
  EXPECT_EQ(StatusText(), "Выполнено");
  EXPECT_FALSE(Main().Animate1.Playing());
  EXPECT_EQ(Main().ComboBox.Items(), std::vector<AnsiString>{WideToAnsi(home)});
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
  // The error page says in Russian what happened and names the host.
  std::string text = EvaluateInPage(browser, "document.body.innerText");
  EXPECT_EQ(text.find("Сервер не принимает соединение"), 0u) << text;
  EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
  EXPECT_EQ(LocationURL(browser), home);
}

TEST_F(FaultTest, UnreachableHomePageLeavesEveryCommandWorking) {
  server_.AddHtml("/a", "Alpha");
  server_.AddHtml("/b", "Beta");
  server_.AddHtml("/slow", "Slow", "", 5000);
  std::ofstream(folder_ / "local page.htm") << "<html><head><title>Local</title></head><body>L</body></html>";
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  const WideString home = Utf8ToWide(settings::HomePageAddress);
  ASSERT_EQ(LocationURL(Main().WebBrowser), home);

  auto settled = [&](const WideString& name) {
    return WaitFor([&] { return Name() == name && !Loading() && StatusText() == "Выполнено"; });
  };
  struct Step {
    const char* command;
    std::function<void()> act;
    WideString name;  // what the page area shows after it
  };
  const Step steps[] = {
      {"Go button", [&] { Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/a"))); Main().GoButton.Click(); },
       u"Alpha"},
      {"Enter in the address box",
       [&] { Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/b"))); testing_support::TypeKey(EntryOf(Main().ComboBox), GDK_KEY_Return); },
       u"Beta"},
      {"Back", [&] { Main().BackButton.Click(); }, u"Alpha"},
      {"Back to the error page", [&] { Main().Back1.Click(); }, home},
      {"Forward", [&] { Main().DirButton.Click(); }, u"Alpha"},
      {"Reload", [&] { Main().ReloadButton.Click(); }, u"Alpha"},
      {"Home", [&] { Main().HomeButton.Click(); }, home},
      {"Reload of the error page", [&] { Main().Reload1.Click(); }, home},
      {"Open", [&] { open_dialog_.answer = Utf8ToWide((folder_ / "local page.htm").string()); Main().OpenButton.Click(); },
       u"Local"},
      {"Start menu item", [&] { Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/b"))); Main().Start1.Click(); },
       u"Beta"},
      {"Home menu item", [&] { Main().Home1.Click(); }, home},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.command);
    step.act();
    EXPECT_TRUE(settled(step.name)) << WideToUtf8(Name()) << " / " << StatusText();
  }

  // Stop ends a load that the server holds back.
  Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/slow")));
  Main().GoButton.Click();
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/slow") == 1; }));
  Main().StopButton.Click();
  EXPECT_TRUE(WaitFor([&] { return !Loading(); }));
  EXPECT_FALSE(Main().Animate1.Playing());

  // The launch commands go to the shell as ever.
  Main().New1.Click();
  Main().Auto1.Click();
  EXPECT_EQ(shell_.requests.size(), 3u);
  EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
  EXPECT_FALSE(App().Terminated());
}

}  // namespace

// The history around a page whose web process ended: the toolbar's Back
// leaves it for the page before, Forward comes back to it and Reload asks
// its server once. The server's log says what each click loaded.
class StoppedPageHistoryTest : public FaultTest {
 protected:
  // The page's text, and what the server and the engine's history hold.
  std::string Seen() {
    std::string seen = "page «" + testing_support::Abridged(Text()) + "», requests:";
    for (const std::string& path : server_.Requests()) seen += " " + path;
    WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(ViewOf(Main().WebBrowser));
    seen += ", history:";
    const int length = static_cast<int>(webkit_back_forward_list_get_length(list));
    for (int at = -length; at <= length; ++at)
      if (WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, at)) {
        const std::string uri = webkit_back_forward_list_item_get_uri(item);
        seen += at == 0 ? " [" + uri + "]" : " " + uri;
      }
    return seen;
  }
  std::string Text() { return EvaluateInPage(Main().WebBrowser, "document.body ? document.body.innerText : ''"); }
};

TEST_F(StoppedPageHistoryTest, BackForwardAndReloadLeaveAndComeBackToTheStoppedPage) {
  struct StopCase {
    const char* what;
    std::function<void(const std::string& address)> stop;  // the page at `address` ends its process
    std::string heading;                                   // the page shown in its place
    std::string again;  // what Forward and Reload bring from its address
  };
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  // Kept by no cache, so that every page the history goes to asks its
  // server.
  auto page = [&](const std::string& path, const std::string& html) {
    server_.Add(path, {.body = html, .headers = {{"Cache-Control", "no-store"}}});
  };
  page("/start", "<title>Start</title><p>Start page</p>");
  page("/a", "<title>Alpha</title><p>Alpha page</p>");
  const StopCase cases[] = {
      {"a redirect to a file",
       [&](const std::string& address) {
         server_.Add("/stop", {.body = "", .headers = {{"Location", "file:///etc/hostname"}}, .status = 302});
         Main().WebBrowser.Navigate(Utf8ToWide(address));
       },
       "Пересылка на этот адрес запрещена", "Пересылка на этот адрес запрещена"},
      {"a frame's redirect to a file",
       [&](const std::string& address) {
         server_.Add("/moved", {.body = "", .headers = {{"Location", "file:///etc/hostname"}}, .status = 302});
         page("/stop", "<title>Framed</title><p>outer</p><iframe src='/moved'></iframe>");
         Main().WebBrowser.Navigate(Utf8ToWide(address));
       },
       "переслал рамку этой страницы", "переслал рамку этой страницы"},
      {"a crash",
       [&](const std::string& address) {
         page("/stop", "<title>Stopped</title><p>The page that crashes.</p>");
         LoadAndWait(address);
         std::vector<pid_t> victims = WebProcesses();
         ASSERT_FALSE(victims.empty()) << "no web process found";
         for (pid_t victim : victims) kill(victim, SIGKILL);
       },
       "Страница перестала работать", "The page that crashes."},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    LoadAndWait(server_.Url("/start"));
    LoadAndWait(server_.Url("/a"));
    const std::string stopped = server_.Url("/stop");
    c.stop(stopped);
    auto shows = [&](const std::string& part) {
      return !Loading() && StatusText() == "Выполнено" && Text().find(part) != std::string::npos;
    };
    ASSERT_TRUE(WaitFor(c.heading, [&] { return shows(c.heading); }, [&] { return Seen(); }));
    ASSERT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), stopped);

    struct Step {
      const char* click;
      FlatButton& button;
      std::string path;   // the page that comes
      std::string shows;  // a part of it
      // Its server is asked for it once: no web process holds it any more.
      // Otherwise at most once. No other page is asked for.
      bool anew;
    };
    const Step steps[] = {
        {"Back", Main().BackButton, "/a", "Alpha page", true},
        {"Forward", Main().DirButton, "/stop", c.again, true},
        {"Reload", Main().ReloadButton, "/stop", c.again, true},
        // Shown last in the web process that lives on after a crash.
        {"Back again", Main().BackButton, "/a", "Alpha page", false},
        {"Back to the first page", Main().BackButton, "/start", "Start page", true},
    };
    const std::string paths[] = {"/start", "/a", "/stop"};
    for (const Step& step : steps) {
      SCOPED_TRACE(step.click);
      std::map<std::string, int> before;
      for (const std::string& path : paths) before[path] = server_.RequestCount(path);
      step.button.Click();
      // Reload brings the same page again: its request says it has come.
      ASSERT_TRUE(WaitFor(step.shows, [&] {
        return (!step.anew || server_.RequestCount(step.path) > before[step.path]) && shows(step.shows);
      }, [&] { return Seen(); }));
      ASSERT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), server_.Url(step.path));
      for (const std::string& path : paths) {
        const int asked = server_.RequestCount(path) - before[path];
        if (path != step.path)
          EXPECT_EQ(asked, 0) << path << ": " << Seen();
        else if (step.anew)
          EXPECT_EQ(asked, 1) << path << ": " << Seen();
        else
          EXPECT_LE(asked, 1) << path << ": " << Seen();
      }
    }
    EXPECT_TRUE(boxes_.shown.empty()) << boxes_.shown.front().text;
  }
}

// Behind the page of the first page that stopped there is only that page's
// own entry: Back has nowhere to go and says so, as from any first page.
TEST_F(StoppedPageHistoryTest, BackFromTheStoppedFirstPageHasNowhereToGo) {
  WriteRemarkFile("Remark\r\n");
  StartProgramAndSettle();
  const WideString home = Utf8ToWide(settings::HomePageAddress);
  std::vector<pid_t> victims = WebProcesses();
  ASSERT_FALSE(victims.empty()) << "no web process found";
  for (pid_t victim : victims) kill(victim, SIGKILL);
  const std::string stopped = WideToUtf8(StoppedTitle);
  ASSERT_TRUE(WaitFor(stopped, [&] { return Name() == StoppedTitle && !Loading(); }, [&] { return Seen(); }));
  Main().BackButton.Click();
  ASSERT_TRUE(WaitFor("the box", [&] { return !boxes_.shown.empty(); }, [&] { return Seen(); }));
  EXPECT_EQ(boxes_.shown[0].text, "Оп-па-чки!"_a);
  EXPECT_EQ(LocationURL(Main().WebBrowser), home);
  EXPECT_NE(Text().find(stopped), std::string::npos) << Seen();
}
