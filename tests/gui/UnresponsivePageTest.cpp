// A page that holds its web process (an endless loop, a flood of script
// dialogs, a stopped process): Stop, a typed address, Home and Reload still
// work, within a few seconds, by ending that process.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#include <signal.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "Settings.h"
#include "platform/testing.h"

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

using Clock = std::chrono::steady_clock;

// Whether the engine's own script dialog is drawn over the page.
bool DialogDrawn(TWebBrowser& browser) {
  bool drawn = false;
  gtk_container_forall(
      GTK_CONTAINER(WidgetOf(browser)),
      [](GtkWidget* child, gpointer data) {
        if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl") && gtk_widget_get_visible(child))
          *static_cast<bool*>(data) = true;
      },
      &drawn);
  return drawn;
}

// The page loads, then its script never lets go.
const char* const Holds[] = {
    "setTimeout(() => { for (;;) {} }, 100)",
    "setTimeout(() => { for (;;) alert('again') }, 100)",
    "function again() { alert('again'); setTimeout(again, 0) } setTimeout(again, 100)",
};

enum Hold { Loop, AlertLoop, AlertChain };

using Command = std::function<void(TWebMain&, const std::string& next)>;

void TypeAddress(TWebMain& main, const std::string& next) {
  main.ComboBox.SetText(Utf8ToAnsi(next));
  main.GoButton.Click();
}
void PressStop(TWebMain& main, const std::string&) { main.StopButton.Click(); }
void PressHome(TWebMain& main, const std::string&) { main.HomeButton.Click(); }
void PressReload(TWebMain& main, const std::string&) { main.ReloadButton.Click(); }
// F5 in the page: the key the page itself never sees.
void PressF5(TWebMain& main, const std::string&) {
  GtkWidget* view = WidgetOf(main.WebBrowser);
  testing_support::ClickWithPointer(main.WebBrowser);
  gtk_widget_grab_focus(view);
  testing_support::Xdotool({"key", "F5"});
  gdk_display_sync(gdk_display_get_default());
}

struct CommandCase {
  const char* name;
  Command act;
  Hold hold;
  // What the page area shows afterwards, by its title; "" for the address
  // of the program's home page.
  std::string shown;
};

void PrintTo(const CommandCase& c, std::ostream* out) { *out << c.name; }

const std::string Stopped = "Страница перестала работать";

const CommandCase kCommandCases[] = {
    {"TypedAddressLoop", TypeAddress, Loop, "Next"},
    {"TypedAddressAlertLoop", TypeAddress, AlertLoop, "Next"},
    {"TypedAddressAlertChain", TypeAddress, AlertChain, "Next"},
    {"StopLoop", PressStop, Loop, Stopped},
    {"StopAlertLoop", PressStop, AlertLoop, Stopped},
    // Stop closes the dialog and the page's next ones until the user goes
    // elsewhere: the page stays, and answers again.
    {"StopAlertChain", PressStop, AlertChain, "Held"},
    {"HomeLoop", PressHome, Loop, ""},
    {"HomeAlertLoop", PressHome, AlertLoop, ""},
    {"HomeAlertChain", PressHome, AlertChain, ""},
    {"ReloadLoop", PressReload, Loop, "Held"},
    {"ReloadAlertLoop", PressReload, AlertLoop, "Held"},
    {"ReloadAlertChain", PressReload, AlertChain, "Held"},
    {"F5Loop", PressF5, Loop, "Held"},
};

// The program on a page of the test's, with a page "Next" to go to.
class HeldPageTest : public ProgramTest {
 protected:
  void StartOn(const std::string& script) {
    server_.AddHtml("/held", "Held", "<p>held</p><script>" + script + "</script>");
    server_.AddHtml("/next", "Next", "<p>next</p>");
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
    LoadAndWait(server_.Url("/held"));
  }
  // The page's own title, read by a script in it: a page that is shown by
  // a process that answers.
  // Bracketed, so that an empty title is told from no answer.
  bool Shows(const std::string& title) {
    return !Busy(Main().WebBrowser) &&
           EvaluateInPage(Main().WebBrowser, "'(' + document.title + ')'", std::chrono::milliseconds(500)) ==
               "(" + title + ")";
  }
};

class UnresponsivePageTest : public HeldPageTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(UnresponsivePageTest, CommandEndsTheHeldPageWithinAFewSeconds) {
  const CommandCase& c = GetParam();
  StartOn(Holds[c.hold]);
  if (c.hold != Loop) {
    ASSERT_TRUE(WaitFor([&] { return DialogDrawn(Main().WebBrowser); }));
  }
  // The page's script has taken the process: it answers nothing more.
  ASSERT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "1", std::chrono::milliseconds(1000)).empty(); }));

  int requests = server_.RequestCount("/held");
  auto start = Clock::now();
  c.act(Main(), server_.Url("/next"));
  // The error page for the unreachable home page has no title and
  // the home page's address.
  const std::string home = settings::HomePageAddress;
  auto arrived = [&] {
    if (c.shown.empty()) return Shows("") && WideToUtf8(LocationURL(Main().WebBrowser)) == home;
    if (!Shows(c.shown)) return false;
    // Reload asks the server again; Stop on a chain of dialogs leaves the page.
    bool stays = c.hold == AlertChain && std::string(c.name).starts_with("Stop");
    return c.shown != "Held" || stays || server_.RequestCount("/held") > requests;
  };
  ASSERT_TRUE(WaitFor(arrived, std::chrono::seconds(20))) << WideToUtf8(Main().WebBrowser.LocationName());
  EXPECT_FALSE(DialogDrawn(Main().WebBrowser));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  RecordProperty("milliseconds", static_cast<int>(took.count()));
  std::printf("%s: %lld ms\n", c.name, static_cast<long long>(took.count()));
  // About 3 s here; the bound leaves room for a small, busy machine, and a
  // page held for ever never gets within it.
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_TRUE(boxes_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Commands, UnresponsivePageTest, ::testing::ValuesIn(kCommandCases),
                         [](const auto& info) { return std::string(info.param.name); });

using StuckPageWatchTest = HeldPageTest;

// The old page may take its process back at any moment until the new one
// commits: a page that answers the first questions and then loops is still
// ended, and the navigation goes on in a fresh process.
TEST_F(StuckPageWatchTest, PageThatStopsAnsweringBeforeTheCommitIsStillEnded) {
  server_.AddHtml("/slow", "Slow", "<p>slow</p>", 6000);
  StartOn("");
  // The loop starts a second after the command, when the page has answered
  // a question or two.
  ASSERT_EQ(EvaluateInPage(Main().WebBrowser, "setTimeout(() => { for (;;) {} }, 1000); 'armed'"), "armed");
  TypeAddress(Main(), server_.Url("/slow"));
  EXPECT_TRUE(WaitFor([&] { return Shows("Slow"); }, std::chrono::seconds(40)))
      << "shown: " << WideToUtf8(Main().WebBrowser.LocationName())
      << ", requests for the slow page: " << server_.RequestCount("/slow");
}

// A page the engine already found stuck (input it did not take for 3 s) is
// not asked again: the command ends its process before it returns.
TEST_F(StuckPageWatchTest, CommandToAPageFlaggedUnresponsiveEndsItsProcessAtOnce) {
  StartOn(Holds[Loop]);
  WebKitWebView* view = WEBKIT_WEB_VIEW(WidgetOf(Main().WebBrowser));
  ASSERT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "1", std::chrono::milliseconds(1000)).empty(); }));
  // A key the page does not take in time, as the engine counts it.
  testing_support::ClickWithPointer(Main().WebBrowser);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  ASSERT_TRUE(testing_support::Xdotool({"key", "a"}));
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_get_is_web_process_responsive(view); }, std::chrono::seconds(20)))
      << "the engine did not find the page stuck";
  int ended = 0;
  gulong handler = g_signal_connect(view, "web-process-terminated",
                                    G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
                                      ++*static_cast<int*>(data);
                                    }),
                                    &ended);
  TypeAddress(Main(), server_.Url("/next"));
  // Before the loop has had a turn: no question was waited for.
  EXPECT_EQ(ended, 1) << "the command did not end the stuck process itself";
  EXPECT_TRUE(WaitFor([&] { return Shows("Next"); }, std::chrono::seconds(20)))
      << WideToUtf8(Main().WebBrowser.LocationName());
  g_signal_handler_disconnect(view, handler);
}

using StoppedProcessTest = HeldPageTest;

TEST_F(StoppedProcessTest, StoppedWebProcessIsEndedByATypedAddress) {
  StartOn("");
  std::vector<pid_t> stopped = testing_support::WebProcesses();
  ASSERT_FALSE(stopped.empty());
  for (pid_t pid : stopped) kill(pid, SIGSTOP);

  auto start = Clock::now();
  TypeAddress(Main(), server_.Url("/next"));
  ::testing::AssertionResult arrived = WaitFor([&] { return Shows("Next"); }, std::chrono::seconds(20));
  auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  // Whatever became of them, none is left stopped.
  for (pid_t pid : stopped) kill(pid, SIGKILL);
  ASSERT_TRUE(arrived) << WideToUtf8(Main().WebBrowser.LocationName());
  std::printf("StoppedWebProcess: %lld ms\n", static_cast<long long>(took.count()));
  EXPECT_LT(took, std::chrono::seconds(15));
}

using ScriptDialogTest = HeldPageTest;

// A dialog the user closed is no longer the program's to close.
TEST_F(ScriptDialogTest, DialogClosedByTheUserLeavesTheNextNavigationAlone) {
  StartOn("setTimeout(() => alert('once'), 100)");
  ASSERT_TRUE(WaitFor([&] { return DialogDrawn(Main().WebBrowser); }));
  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(testing_support::Xdotool({"key", "Return"}));
  ASSERT_TRUE(WaitFor([&] { return !DialogDrawn(Main().WebBrowser); }));
  ASSERT_TRUE(Shows("Held"));

  std::vector<pid_t> before = testing_support::WebProcesses();
  TypeAddress(Main(), server_.Url("/next"));
  ASSERT_TRUE(WaitFor([&] { return Shows("Next"); }));
  // Not taken for a stuck page: its process was not ended on the way.
  EXPECT_EQ(testing_support::WebProcesses(), before);
}

// A page that asks the user to stay does not keep them from going.
TEST_F(ScriptDialogTest, PageThatAsksToStayIsLeftForATypedAddress) {
  StartOn("addEventListener('beforeunload', event => { event.preventDefault(); event.returnValue = 'stay' })");
  // The engine asks only once the user has done something in the page.
  testing_support::ClickWithPointer(Main().WebBrowser);
  TypeAddress(Main(), server_.Url("/next"));
  EXPECT_TRUE(WaitFor([&] { return Shows("Next"); }, std::chrono::seconds(10)));
  EXPECT_FALSE(DialogDrawn(Main().WebBrowser));
}

}  // namespace
