// The browser control on its own, over pages from a server on 127.0.0.1:
// loading and its events, the location's name, history, reload, stop, and
// how typed addresses become addresses the engine loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/form.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/web_browser.h"
#include "support/Seams.h"
#include "support/TestServer.h"
#include "support/Wait.h"

using namespace platform;

namespace {

// A window holding nothing but the control.
class TBrowserWindow : public Form {
 public:
  TBrowserWindow() : Form("BrowserWindow") {
    SetCaption("Browser control"_a);
    SetClientSize(400, 300);
    // Filling works here because the base class and the WebBrowser member are both built before
    // the constructor body runs.
    Fill(WebBrowser);
  }
  TWebBrowser WebBrowser{"WebBrowser"};
};

// The event handlers and the waits meet in completes_: the download-complete handler raises it,
// and AndWait compares it with the value it noted before starting a load. A test that needs only
// the later events clears events_, which leaves the waits undisturbed.
class BrowserControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App().Initialize();
    App().SetTitle("Vantrel Intranet Trundel"_a);
    app::InstallStandardErrorBox();
    // mkdtemp replaces the X's in place, so the pattern must be a writable array and not a pointer
    // to a literal.
    char pattern[] = "/tmp/trundel-browser-XXXXXX";
    folder_ = mkdtemp(pattern);
    window_ = std::make_unique<TBrowserWindow>();
    TWebBrowser& browser = Browser();
    // The handlers are attached before the window is shown and before any test navigates, so
    // events_ holds a load's events from the first one on.
    browser.OnBeforeNavigate = [this](Object& sender, const WideString& url) {
      EXPECT_EQ(&sender, &Browser());
      events_.push_back("before-navigate " + WideToUtf8(url));
    };
    browser.OnDownloadBegin = [this](Object&) { events_.push_back("download-begin"); };
    browser.OnDownloadComplete = [this](Object&) {
      events_.push_back("download-complete");
      ++completes_;
    };
    window_->Show();
  }

  void TearDown() override {
    // The window goes first, because its handlers write to events_ and completes_ through this.
    // The error_code overload below then keeps a folder that can't be removed from throwing out of
    // the teardown.
    window_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  TWebBrowser& Browser() { return window_->WebBrowser; }

  // A failed wait reports what the control showed at the deadline.
  ::testing::AssertionResult WaitFor(const std::function<bool()>& done,
                                     std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return testing_support::WaitFor({}, done, [this] { return testing_support::BrowserState(Browser()); }, timeout);
  }

  // Starts a load (or a history step) and waits for its download-complete.
  void AndWait(const std::function<void()>& start) {
    // The count is taken before start() runs, so a completion raised inside start() still counts.
    // After one earlier load before is 1, and the wait needs a count of 2 or more with the control
    // no longer busy.
    int before = completes_;
    start();
    // A failed ASSERT returns from AndWait only; the calling test carries on with its next line,
    // with the failure recorded.
    ASSERT_TRUE(WaitFor([&] { return completes_ > before && !Busy(Browser()); })) << "the load did not end";
  }
  void Load(const std::string& address) {
    AndWait([&] { Browser().Navigate(Utf8ToWide(address)); });
  }

  testing_support::TestServer server_;
  testing_support::RecordingMessageBoxes boxes_;
  std::filesystem::path folder_;
  std::unique_ptr<TBrowserWindow> window_;
  std::vector<std::string> events_;
  // No test sets this back to zero, so a wait compares it with an earlier value or, in a test's
  // first load, with 1.
  int completes_ = 0;
};

TEST_F(BrowserControlTest, NavigateReturnsAtOnceAndTheLoadsEventsFollowInOrder) {
  server_.AddHtml("/first", "First page", "<p>one</p>");
  std::string url = server_.Url("/first");
  Browser().Navigate(Utf8ToWide(url));
  // The message is evaluated only when the check fails, so front() is never called on an empty
  // list.
  EXPECT_TRUE(events_.empty()) << "an event arrived before Navigate returned: " << events_.front();
  EXPECT_EQ(server_.RequestCount("/first"), 0) << "Navigate waited for the server";

  ASSERT_TRUE(WaitFor([&] { return completes_ == 1 && !Busy(Browser()); }));
  // Comparing the whole list checks the order and also that no event came twice or in addition.
  EXPECT_EQ(events_, (std::vector<std::string>{"before-navigate " + url, "download-begin", "download-complete"}));
  EXPECT_EQ(server_.RequestCount("/first"), 1);
  // The title is waited for separately, since it may reach the control after download-complete.
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"First page"; }));
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), url);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(BrowserControlTest, LocationNameIsTheTitleOrElseTheAddress) {
  server_.AddHtml("/titled", "Заголовок страницы", "<p>text</p>");
  server_.Add("/untitled", {"<!DOCTYPE html><html><body><p>no title</p></body></html>"});
  Load(server_.Url("/titled"));
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Заголовок страницы"; }))
      << WideToUtf8(Browser().LocationName());
  Load(server_.Url("/untitled"));
  // There is no event to wait for when a title must not come, so the loop runs for a fixed time.
  // The titled page was loaded first, which also shows that its title does not linger.
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(WideToUtf8(Browser().LocationName()), server_.Url("/untitled"));
}

TEST_F(BrowserControlTest, GoBackAndGoForwardFailWithTheControlsErrorWithoutHistory) {
  server_.AddHtml("/only", "Only page");
  Load(server_.Url("/only"));
  // With a single page loaded there is no entry on either side, so both steps must throw. A try
  // block is used instead of EXPECT_THROW because the message and the code are checked too.
  for (auto step : {&TWebBrowser::GoBack, &TWebBrowser::GoForward}) {
    try {
      (Browser().*step)();
      ADD_FAILURE() << "no error without history";
    } catch (const EBrowserError& error) {
      EXPECT_EQ(error.Message(), "Unspecified error") << "the description without its full stop";
      EXPECT_EQ(error.Code(), E_FAIL_CODE);
    }
  }
  // Gives a load that was started by mistake time to reach the server; the one request expected is
  // that of Load above.
  RunFor(std::chrono::milliseconds(200));
  EXPECT_EQ(server_.RequestCount("/only"), 1) << "a failed step loaded something";
}

TEST_F(BrowserControlTest, GoBackAndGoForwardWalkTheHistoryOfTwoLoads) {
  server_.AddHtml("/one", "Page one");
  server_.AddHtml("/two", "Page two");
  Load(server_.Url("/one"));
  Load(server_.Url("/two"));
  ASSERT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Page two"; }));

  AndWait([&] { Browser().GoBack(); });
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Page one"; }));
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), server_.Url("/one"));
  // This failed step must leave the position alone: GoForward below still has to arrive at page
  // two.
  EXPECT_THROW(Browser().GoBack(), EBrowserError) << "nothing before the first page";

  AndWait([&] { Browser().GoForward(); });
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Page two"; }));
  EXPECT_THROW(Browser().GoForward(), EBrowserError) << "nothing after the last page";
}

TEST_F(BrowserControlTest, RefreshLoadsTheCurrentPageAgain) {
  server_.AddHtml("/current", "Current");
  Load(server_.Url("/current"));
  events_.clear();
  AndWait([&] { Browser().Refresh(); });
  // One request comes from Load and one from Refresh; a page taken from a cache would leave the
  // count at 1.
  EXPECT_EQ(server_.RequestCount("/current"), 2);
  EXPECT_EQ(events_.back(), "download-complete");
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Current"; }));
}

TEST_F(BrowserControlTest, StopCancelsASlowPageWithoutAnError) {
  server_.AddHtml("/before", "Before");
  server_.AddHtml("/slow", "Slow page", "<p>late</p>", 4000);
  Load(server_.Url("/before"));
  events_.clear();
  Browser().Navigate(Utf8ToWide(server_.Url("/slow")));
  // Navigate returns before anything is requested, so this wait makes sure that Stop meets a load
  // already under way at the server.
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/slow") == 1; })) << "the slow page was never asked for";
  EXPECT_TRUE(Busy(Browser()));

  int before = completes_;
  EXPECT_NO_THROW(Browser().Stop());
  // The limit is 2 seconds instead of the default 20, so that Stop has to end the load, not the
  // slow page arriving by itself.
  EXPECT_TRUE(WaitFor([&] { return completes_ > before && !Busy(Browser()); }, std::chrono::seconds(2)))
      << "the load went on after Stop";
  // Leaves time for a late title to show up before the name is checked.
  RunFor(std::chrono::milliseconds(300));
  EXPECT_NE(Browser().LocationName(), u"Slow page");
  EXPECT_TRUE(boxes_.shown.empty()) << "a cancelled load is no error of the program";

  // The control goes on working.
  server_.AddHtml("/after", "After");
  Load(server_.Url("/after"));
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"After"; }));
}

TEST_F(BrowserControlTest, LocalFileWithABlankAndAHashInItsNameLoads) {
  // Unescaped, the hash would begin a fragment and the percent sign an escape, so each has to be
  // encoded: "#1 100%" becomes "%231%20100%25".
  std::filesystem::path file = folder_ / "my page #1 100%.html";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the load reads it.
  std::ofstream(file) << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>Local file</title></head>"
                         "<body><p>local</p></body></html>";
  Load(file.string());
  EXPECT_TRUE(WaitFor([&] { return Browser().LocationName() == u"Local file"; }))
      << WideToUtf8(Browser().LocationName()) << " at " << WideToUtf8(LocationURL(Browser()));
  // The folder is inserted as it stands because its name has only characters that need no
  // escaping.
  EXPECT_EQ(WideToUtf8(LocationURL(Browser())), "file://" + folder_.string() + "/my%20page%20%231%20100%25.html");
}

TEST(AddressToUriTest, TypedTextBecomesTheAddressLoaded) {
  struct Case {
    const char* typed;
    const char* loaded;
  };
  const Case cases[] = {
      // A scheme is kept as it is.
      {"http://127.0.0.1:8080/a?b=c#d", "http://127.0.0.1:8080/a?b=c#d"},
      {"https://www.vantrel.example/", "https://www.vantrel.example/"},
      {"file:///tmp/a%20b.html", "file:///tmp/a%20b.html"},
      {"about:blank", "about:blank"},
      {"mailto:trundel@vantrel.example", "mailto:trundel@vantrel.example"},
      // An absolute path becomes a file URI, escaped.
      {"/tmp/page.html", "file:///tmp/page.html"},
      {"/tmp/my page #1.html", "file:///tmp/my%20page%20%231.html"},
      {"/tmp/100%.htm", "file:///tmp/100%25.htm"},
      {"/tmp/Страница.html", "file:///tmp/%D0%A1%D1%82%D1%80%D0%B0%D0%BD%D0%B8%D1%86%D0%B0.html"},
      // A bare host, host:port or host/path is a web address.
      {"www.vantrel.example", "http://www.vantrel.example"},
      {"vantrel.example/docs/index.htm", "http://vantrel.example/docs/index.htm"},
      {"localhost:8080", "http://localhost:8080"},
      {"localhost:8080/path", "http://localhost:8080/path"},
      {"127.0.0.1:47813/", "http://127.0.0.1:47813/"},
  };
  for (const Case& row : cases) EXPECT_EQ(internal::AddressToUri(row.typed), row.loaded) << row.typed;
}

}  // namespace
