// Commands and events when the browser control fails: which box the user
// sees, and which steps stay done. Failures come from the control's fault
// switches, and from the engine itself where it refuses (nothing to go back
// to).
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/BrowserFaults.h"
#include "support/Desktop.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

using namespace std::chrono_literals;

// The failing control's message as the standard error box shows it.
const std::string FailureText = "Unspecified error.";

// Tells the standard error box by its caption (the program's title) and application modality; text
// and flags are checked, not used to choose. A standard box with the wrong text therefore still
// counts and fails the test on its text. Boxes of other kinds are passed over, so callers also
// compare the total number shown.
int StandardBoxes(const std::vector<MessageBoxRequest>& shown) {
  int count = 0;
  for (const MessageBoxRequest& box : shown) {
    bool standard = box.caption == App().Title() && box.modality == BoxModality::Application;
    if (!standard) continue;
    ++count;
    EXPECT_EQ(AnsiToUtf8(box.text), FailureText);
    EXPECT_EQ(box.flags, MB_OK | MB_ICONSTOP);
  }
  return count;
}

// Back and Forward's own box.
int WhoopsBoxes(const std::vector<MessageBoxRequest>& shown) {
  // Only the text picks the box out; a wrong caption, flag or modality is reported as a failure
  // instead of lowering the count.
  int count = 0;
  for (const MessageBoxRequest& box : shown) {
    if (box.text != "Оп-па-чки!"_a) continue;
    ++count;
    EXPECT_EQ(box.caption, "Ошибка, блин!"_a);
    EXPECT_EQ(box.flags, 0x10u);
    EXPECT_EQ(box.modality, BoxModality::Ownerless);
  }
  return count;
}

class NavigationFailureTest : public ProgramTest {
 protected:
  // Leaves the program unstarted, so that a test can set faults between start-up and the first
  // show of the main window.
  void SetUp() override {
    ProgramTest::SetUp();
    server_.AddHtml("/alpha", "Alpha", "<p>first</p>");
    WriteRemarkFile("remark\r\n");
  }

  // Counts before-navigate events from the moment it is called on.
  void CountNavigations() {
    // The program's handler is copied before it is replaced, and the wrapper runs it first, so the
    // program behaves as before. The main form must already exist. A second call in one test would
    // wrap the wrapper and count each navigation twice.
    auto before = Main().WebBrowser.OnBeforeNavigate;
    Main().WebBrowser.OnBeforeNavigate = [this, before](Object& sender, const WideString& url) {
      before(sender, url);
      ++navigations_;
    };
  }
  std::string BoxText() const { return AnsiToUtf8(Main().ComboBox.Text()); }

  // Types Enter into the address box; how often the edit field then acted on
  // it itself (none when the program's handler swallowed the key).
  int PressEnterInTheBox() {
    GtkWidget* entry = EntryOf(Main().ComboBox);
    int activations = 0;
    // GtkEntry emits "activate" when Enter reaches its own key handling, so a swallowed key leaves
    // the count at 0. The handler holds a pointer to a local variable and has to be disconnected
    // before the return.
    gulong counter = g_signal_connect(entry, "activate", G_CALLBACK(+[](GtkEntry*, gpointer count) {
      ++*static_cast<int*>(count);
    }), &activations);
    testing_support::TypeKey(entry, GDK_KEY_Return);
    g_signal_handler_disconnect(entry, counter);
    return activations;
  }

  int navigations_ = 0;
  testing_support::FailingBrowser faults_;
};

// Runs each command from the same starting state, with one call of the control made to fail, and
// compares what the user is left with. The animation and the address box show how far the command
// got before the failure.
TEST_F(NavigationFailureTest, FailingCommandsStopAtTheFailingStepAndReportIt) {
  StartProgramAndSettle();
  ASSERT_TRUE(boxes_.shown.empty());
  CountNavigations();
  // Only the path matters here: Navigate fails, and the Open row expects this path to be in the
  // address box already.
  std::filesystem::path file = folder_ / "chosen.html";
  open_dialog_.answer = Utf8ToWide(file.string());
  // Gives the "chosen entry" row something at index 0 to choose; this entry is one of the 2
  // counted at the end.
  Main().ComboBox.Insert(0, Utf8ToAnsi(server_.Url("/alpha")));
  const std::string typed = server_.Url("/alpha");

  testing_support::BrowserFaults none;
  testing_support::BrowserFaults navigate{.navigate = true};
  struct Case {
    const char* what;
    testing_support::BrowserFaults faults;
    // The Stop rows begin with the animation running, since only then does it show that a failing
    // Stop left it alone.
    bool animating_before;
    std::function<void()> act;
    int attempts;
    int standard_boxes;  // per attempt
    int whoops_boxes;    // per attempt
    bool animating_after;
    std::string box_after;
  };
  // The last two rows inject no fault and rely on the engine refusing, as nothing lies behind or
  // ahead of the start page.
  const Case cases[] = {
      // Go gives up before the animation.
      {"Go button, Navigate fails", navigate, false, [&] { Main().GoButton.Click(); }, 1, 1, 0, false, typed},
      {"Go menu item, Navigate fails", navigate, false, [&] { Main().Start1.Click(); }, 1, 1, 0, false, typed},
      {"Enter, Navigate fails", navigate, false,
       [&] { EXPECT_EQ(PressEnterInTheBox(), 0) << "the key was not cleared before Go failed"; }, 1, 1, 0, false,
       typed},
      {"chosen entry, Navigate fails", navigate, false, [&] { Main().ComboBox.Choose(0); }, 1, 1, 0, false, typed},
      // Home, Reload and Open have started the animation when the call fails.
      {"Home button, Navigate fails", navigate, false, [&] { Main().HomeButton.Click(); }, 1, 1, 0, true, typed},
      {"Home menu item, Navigate fails", navigate, false, [&] { Main().Home1.Click(); }, 1, 1, 0, true, typed},
      {"Reload button, Refresh fails", {.refresh = true}, false, [&] { Main().ReloadButton.Click(); }, 1, 1, 0,
       true, typed},
      {"Reload menu item, Refresh fails", {.refresh = true}, false, [&] { Main().Reload1.Click(); }, 1, 1, 0, true,
       typed},
      {"Open, Navigate fails", navigate, false, [&] { Main().OpenButton.Click(); }, 1, 1, 0, true, file.string()},
      // A failing Stop leaves the status text and the animation alone.
      {"Stop button, Stop fails", {.stop = true}, true, [&] { Main().StopButton.Click(); }, 1, 1, 0, true, typed},
      {"Stop menu item, Stop fails", {.stop = true}, true, [&] { Main().Stop1.Click(); }, 1, 1, 0, true, typed},
      // Back and Forward show their own box, each time.
      {"Back button, GoBack fails", {.go_back = true}, false, [&] { Main().BackButton.Click(); }, 2, 0, 1, true,
       typed},
      {"Back menu item, GoBack fails", {.go_back = true}, false, [&] { Main().Back1.Click(); }, 2, 0, 1, true, typed},
      {"Forward button, GoForward fails", {.go_forward = true}, false, [&] { Main().DirButton.Click(); }, 2, 0, 1,
       true, typed},
      {"Forward menu item, GoForward fails", {.go_forward = true}, false, [&] { Main().Dir1.Click(); }, 2, 0, 1,
       true, typed},
      {"Back with nothing behind", none, false, [&] { Main().BackButton.Click(); }, 2, 0, 1, true, typed},
      {"Forward with nothing ahead", none, false, [&] { Main().DirButton.Click(); }, 2, 0, 1, true, typed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    faults_.Inject(c.faults);
    // Earlier rows change the address box, Open by putting the file's path there, so it is set
    // again for each row.
    Main().ComboBox.SetText(Utf8ToAnsi(typed));
    Main().StatusBar.SetSimpleText("earlier text"_a);
    if (c.animating_before)
      Main().StartAnimation();
    else
      Main().StopAnimation();
    boxes_.shown.clear();
    navigations_ = 0;
    // The server's list of requests grows over the whole test, so each row compares with its
    // length at this point.
    std::size_t requests = server_.Requests().size();

    for (int attempt = 0; attempt < c.attempts; ++attempt) c.act();
    // Gives a navigation that started in spite of the failure time to raise its event or reach the
    // server; without the wait the zero checks below would prove little.
    RunFor(300ms);

    EXPECT_EQ(StandardBoxes(boxes_.shown), c.standard_boxes * c.attempts);
    EXPECT_EQ(WhoopsBoxes(boxes_.shown), c.whoops_boxes * c.attempts);
    // Catches boxes of neither kind. For a Back row this is (0 + 1) * 2 = 2 boxes in all.
    EXPECT_EQ(boxes_.shown.size(), static_cast<std::size_t>((c.standard_boxes + c.whoops_boxes) * c.attempts));
    EXPECT_EQ(Main().Animate1.Playing(), c.animating_after);
    EXPECT_EQ(StatusText(), "earlier text");
    EXPECT_EQ(BoxText(), c.box_after);
    EXPECT_EQ(navigations_, 0) << "a navigation started after all";
    EXPECT_EQ(server_.Requests().size(), requests);
  }
  EXPECT_EQ(Main().ComboBox.Count(), 2u) << "a failed command changed the history";
}

TEST_F(NavigationFailureTest, BackBoxLeavesTheProgramRunningMeanwhile) {
  StartProgramAndSettle();
  Main().StatusBar.SetSimpleText("earlier text"_a);
  bool playing_meanwhile = false;
  std::string status_meanwhile;
  // Samples the state while the click is still being handled, as the box comes up; afterwards it
  // would be too late to tell that the animation was already running.
  boxes_.on_show = [&](const MessageBoxRequest&) {
    playing_meanwhile = Main().Animate1.Playing();
    status_meanwhile = StatusText();
  };
  Main().BackButton.Click();
  ASSERT_EQ(WhoopsBoxes(boxes_.shown), 1);
  EXPECT_TRUE(playing_meanwhile) << "the animation starts before the call that fails";
  EXPECT_EQ(status_meanwhile, "earlier text");
  EXPECT_TRUE(Main().Animate1.Playing());
}

TEST_F(NavigationFailureTest, FirstShowWithAFailingNavigateSkipsTheAnimationAndStillShowsTheWindow) {
  app::StartUp();
  ASSERT_NE(WebMain, nullptr);
  // Has to come after StartUp, which creates the main form, and before ShowMainForm, which sets
  // off the first navigation.
  faults_.Inject({.navigate = true});
  CountNavigations();
  App().ShowMainForm();
  RunFor(500ms);

  EXPECT_EQ(StandardBoxes(boxes_.shown), 1);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_FALSE(WebMain->Animate1.Playing());
  EXPECT_TRUE(WebMain->Visible());
  EXPECT_EQ(navigations_, 0);
  // The address that failed to open is not entered in the history.
  EXPECT_EQ(WebMain->ComboBox.Count(), 0u);
}

TEST_F(NavigationFailureTest, FailingLocationNameAtDownloadBeginAddsNothingAndTheLoadGoesOn) {
  StartProgramAndSettle();
  ASSERT_TRUE(boxes_.shown.empty());
  // A copy taken before the load, to compare with the whole list afterwards, not just its length.
  std::vector<AnsiString> history = Main().ComboBox.Items();
  std::string url = server_.Url("/alpha");
  std::string status_at_box;
  // Keeps the status text as it stood when the box appeared, because the finished load replaces it
  // with another.
  boxes_.on_show = [&](const MessageBoxRequest&) { status_at_box = StatusText(); };
  int completes = 0;
  auto complete = Main().WebBrowser.OnDownloadComplete;
  Main().WebBrowser.OnDownloadComplete = [&](Object& sender) {
    // The program's handler goes first, so once the count rises its changes to the status text and
    // the animation are already made.
    complete(sender);
    ++completes;
  };
  faults_.Inject({.location_name = true});

  Main().ComboBox.SetText(Utf8ToAnsi(url));
  Main().GoButton.Click();
  // Both conditions are needed: a download can complete while the browser is still busy with the
  // page.
  ASSERT_TRUE(WaitFor([&] { return completes > 0 && !Busy(Main().WebBrowser); }));

  EXPECT_EQ(StandardBoxes(boxes_.shown), 1);
  EXPECT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(status_at_box, "Соединение установлено...");
  EXPECT_EQ(Main().ComboBox.Items(), history);
  EXPECT_EQ(BoxText(), url);
  // The page arrived all the same, and its download-complete did its part.
  EXPECT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), url);
  EXPECT_EQ(server_.RequestCount("/alpha"), 1);
  EXPECT_EQ(StatusText(), "Выполнено");
  EXPECT_FALSE(Main().Animate1.Playing());
  // The test reads LocationName itself next, which would fail too with the fault still set. The
  // title is waited for, as it may come later than the end of the load.
  faults_.Inject({});
  EXPECT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Alpha"; }));
}

}  // namespace
