// What the main window does with the browser control's events: the status
// line, the end of the animation and the address history, watched through
// real page loads from a server on 127.0.0.1.
#include <string>
#include <vector>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "platform/testing/message_loop.h"
#include "support/EventTrace.h"
#include "support/Program.h"

using namespace platform;
using namespace testing_support;

namespace {

using namespace std::chrono_literals;

class BrowserEventsTest : public TracedProgramTest {
 protected:
  void SetUp() override {
    TracedProgramTest::SetUp();
    server_.AddHtml("/alpha", "Alpha", "<p>first</p>");
    server_.AddHtml("/beta", "Beta", "<p>second</p>");
    server_.AddHtml("/страница", "Страница", "<p>Cyrillic path</p>");
    server_.AddHtml("/target", "Target", "<p>arrived</p>");
    // Pages that go on by themselves once loaded, as a user following a link.
    server_.AddHtml("/link", "Link",
                    "<a id='next' href='/target'>next</a><script>window.onload = () => setTimeout("
                    "() => document.getElementById('next').click(), 300);</script>");
    server_.Add("/refresh", {"<!DOCTYPE html><html><head><title>Refresh</title>"
                             "<meta http-equiv='refresh' content='1;url=/target'></head><body>wait</body></html>"});
    server_.AddHtml("/jp", "Дом 日本", "<p>title outside the code page</p>");
    StartTracing();
  }
};

TEST_F(BrowserEventsTest, EachEventSetsItsTextAndEachDownloadBeginPutsTheNameOnTop) {
  // The loads are asked of the control directly: the events behave the same
  // whoever started the navigation. The address box holds a half-typed text
  // that no event may touch.
  Main().ComboBox.SetText(Utf8ToAnsi("half-typed адрес"));
  struct Case {
    const char* what;
    std::string address;  // as navigated
    std::string url;      // as the control reports it, not decoded
    std::string shown;    // as the status line and the history show it
    std::string title;
  };
  const Case cases[] = {
      {"plain page", server_.Url("/alpha"), server_.Url("/alpha"), server_.Url("/alpha"), "Alpha"},
      {"Cyrillic path", server_.Url("/страница"), server_.Url("/%D1%81%D1%82%D1%80%D0%B0%D0%BD%D0%B8%D1%86%D0%B0"),
       server_.Url("/страница"), "Страница"},
      {"query and fragment", server_.Url("/beta?q=1&r=2#part"), server_.Url("/beta?q=1&r=2#part"),
       server_.Url("/beta?q=1&r=2#part"), "Beta"},
      {"same page again", server_.Url("/alpha"), server_.Url("/alpha"), server_.Url("/alpha"), "Alpha"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace_->events.clear();
    LoadAndWait(c.address);
    ASSERT_EQ(trace_->Kinds(), (std::vector<Event::Kind>{Event::BeforeNavigate, Event::DownloadBegin,
                                                         Event::DownloadComplete}));
    EXPECT_EQ(trace_->events[0].url, c.url);
    EXPECT_EQ(trace_->Statuses(), (std::vector<std::string>{Connecting(c.shown), Connected, Done}));

    // One entry more, on top: the name the control gave at that moment.
    const Event& begin = trace_->events[1];
    std::vector<std::string> expected = begin.history_before;
    expected.insert(expected.begin(), begin.name);
    EXPECT_EQ(History(), expected);
    // The new page's title if the control knew it by then, else its address
    // as shown.
    EXPECT_TRUE(begin.name == c.shown || begin.name == c.title) << begin.name;

    for (const Event& event : trace_->events) {
      EXPECT_EQ(event.box_before, "half-typed адрес");
      EXPECT_EQ(event.box_after, "half-typed адрес");
    }
  }
  // The two loads of one page gave two equal entries, the newer on top.
  std::vector<std::string> history = History();
  ASSERT_GE(history.size(), 4u);
  EXPECT_EQ(history[0], history[3]);
  EXPECT_NE(history[0], history[1]);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(BrowserEventsTest, NavigationThePageStartsItselfReportsWhileTheAnimationStandsStill) {
  const std::pair<const char*, std::string> starts[] = {
      {"link clicked by the page's script", "/link"},
      {"refresh named in the page's head", "/refresh"},
  };
  for (const auto& [what, start] : starts) {
    SCOPED_TRACE(what);
    trace_->events.clear();
    Main().ComboBox.SetText(Utf8ToAnsi(server_.Url(start)));
    Main().GoButton.Click();
    ASSERT_TRUE(WaitForCompletes(2)) << "the page did not go on";

    // The first load was the command's: its download-complete stopped the
    // animation that Go started.
    ASSERT_EQ(trace_->events.size(), 6u);
    EXPECT_EQ(trace_->events[0].url, server_.Url(start));
    EXPECT_TRUE(trace_->events[1].playing_after);
    EXPECT_TRUE(trace_->events[2].playing_before);
    EXPECT_FALSE(trace_->events[2].playing_after);

    // The second came from the page: the same texts and a new entry, and
    // the animation never moved.
    std::string target = server_.Url("/target");
    EXPECT_EQ(trace_->events[3].url, target);
    std::vector<std::string> statuses = trace_->Statuses();
    statuses.erase(statuses.begin(), statuses.begin() + 3);
    EXPECT_EQ(statuses, (std::vector<std::string>{Connecting(target), Connected, Done}));
    for (std::size_t i = 3; i < 6; ++i) {
      EXPECT_FALSE(trace_->events[i].playing_before) << i;
      EXPECT_FALSE(trace_->events[i].playing_after) << i;
    }
    EXPECT_EQ(Main().Animate1.ShownFrame(), 1);
    EXPECT_EQ(History().front(), trace_->events[4].name);
    EXPECT_EQ(History().size(), trace_->events[4].history_before.size() + 1);
    EXPECT_EQ(AnsiToUtf8(Main().ComboBox.Text()), server_.Url(start)) << "the box follows no page";
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(BrowserEventsTest, FailedLoadCompletesTwiceAndOnlyTheFirstStopsTheAnimation) {
  // Nothing listens at the home page of the tests: the failed load completes,
  // then the error page arrives and completes in its turn.
  Main().HomeButton.Click();
  ASSERT_TRUE(WaitForCompletes(2));
  ASSERT_EQ(trace_->Kinds(), (std::vector<Event::Kind>{Event::BeforeNavigate, Event::DownloadComplete,
                                                       Event::DownloadBegin, Event::DownloadComplete}));
  EXPECT_EQ(trace_->Statuses(),
            (std::vector<std::string>{Connecting(settings::HomePageAddress), Done, Connected, Done}));
  EXPECT_TRUE(trace_->events[1].playing_before);
  EXPECT_FALSE(trace_->events[1].playing_after);
  EXPECT_FALSE(trace_->events[2].playing_after) << "a download-begin restarted the animation";
  EXPECT_FALSE(trace_->events[3].playing_after);
  EXPECT_EQ(Main().Animate1.ShownFrame(), 1);
  EXPECT_EQ(History().front(), settings::HomePageAddress);
  EXPECT_TRUE(boxes_.shown.empty()) << "a failed page is no error of the program";
}

TEST_F(BrowserEventsTest, NamesOutsideTheCodePageReadAsQuestionMarks) {
  LoadAndWait(server_.Url("/jp"));
  ASSERT_TRUE(WaitFor([&] { return ShownTitle() == "Дом 日本"; }));
  EXPECT_EQ(AnsiToUtf8(WideToAnsi(Main().WebBrowser.LocationName())), "Дом ??");

  // This engine raises download-begin before any title has arrived, so the
  // load's own entry is the address; a download-begin while the titled page
  // is shown takes the title, converted as the status texts are.
  ASSERT_EQ(trace_->Count(Event::DownloadBegin), 1);
  EXPECT_EQ(History()[0], server_.Url("/jp"));
  Main().StatusBar.SetSimpleText("other");
  Main().WebBrowser.OnDownloadBegin(Main().WebBrowser);
  EXPECT_EQ(History()[0], "Дом ??");
  EXPECT_EQ(History()[1], server_.Url("/jp"));
  EXPECT_EQ(StatusText(), Connected);
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
