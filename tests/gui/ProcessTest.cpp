// The program as a process: how a failed start-up ends it, the exit code
// after each way of closing the main window, and the start-up show commands
// (maximised, minimised without activation) under a real window manager.
#include <gtk/gtk.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "app/ErrorBox.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/flat_button.h"
#include "platform/form.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Slow.h"

// Last: the X11 headers define macros (None, Bool) that clash with ours.
#include <gdk/gdkx.h>

using namespace platform;
using testing_support::ChildProcess;
using testing_support::ProgramTest;
using testing_support::WindowManager;
namespace x11 = testing_support::x11;

namespace {

constexpr char Title[] = "Vantrel Intranet Trundel";

// A window whose layout cannot be built: one of its glyphs is missing.
class TBrokenLayout : public Form {
 public:
  TBrokenLayout() : Form("BrokenLayout") {
    SetClientSize(200, 100);
    Put(Button, {0, 0, 80, 22});
    Button.SetGlyph("no-such-glyph.png");
  }
  FlatButton Button{"Button"};
};
TBrokenLayout* BrokenLayout = nullptr;

using StartupFailureTest = ProgramTest;

TEST_F(StartupFailureTest, LayoutErrorLeavesTheReferenceNullAndEndsInTheApplicationErrorBox) {
  App().Initialize();
  app::InstallStandardErrorBox();
  std::size_t forms = App().Forms().size();
  std::exception_ptr failure;
  try {
    App().CreateForm(BrokenLayout);
  } catch (...) {
    failure = std::current_exception();
  }
  ASSERT_TRUE(failure) << "building the layout did not fail";
  EXPECT_EQ(BrokenLayout, nullptr);
  EXPECT_EQ(App().Forms().size(), forms);
  EXPECT_TRUE(boxes_.shown.empty()) << "a layout error is no handler's error";

  AnsiString message;
  try {
    std::rethrow_exception(failure);
  } catch (const EResourceError& error) {
    message = error.Message();
  }
  ASSERT_FALSE(message.empty()) << "not a resource error";

  EXPECT_EQ(app::ReportStartupFailure(failure), 1);
  ASSERT_EQ(boxes_.shown.size(), 1u);
  const MessageBoxRequest& box = boxes_.shown[0];
  EXPECT_EQ(box.caption, "Application Error");
  EXPECT_EQ(box.flags, 0x10u);
  EXPECT_EQ(box.modality, BoxModality::Task);

  std::smatch parts;
  std::string text = box.text;
  ASSERT_TRUE(
      std::regex_match(text, parts, std::regex("Exception (\\w+) in module (\\S+) at ([0-9A-F]{8})\\.\n([\\s\\S]*)")))
      << text;
  EXPECT_EQ(parts[1], "EResourceError");
  EXPECT_EQ(parts[2], "gui_tests") << "the executable's file name, without its folder";
  // The address counts from the start of the module, so it lies within it.
  auto offset = std::stoul(parts[3], nullptr, 16);
  EXPECT_GT(offset, 0u);
  EXPECT_LT(offset, std::filesystem::file_size("/proc/self/exe"));
  EXPECT_EQ(parts[4], message.back() == '.' ? message : message + ".");
}

class ProcessTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A remark list, so that the copy under test starts without a box.
    WriteRemarkFile("Первая реплика\r\n"_a);
  }

  // Starts the built program in the test's folder, on the test's display.
  std::unique_ptr<ChildProcess> StartExecutable(const std::vector<std::string>& unset = {},
                                                const std::vector<std::string>& set = {}) {
    return std::make_unique<ChildProcess>(std::vector<std::string>{TRUNDEL_EXECUTABLE}, folder_, unset, set);
  }

  // The copy's main window, once it is on the screen.
  unsigned long WindowOf(ChildProcess& child) {
    unsigned long window = 0;
    WaitFor([&] {
      window = x11::FindWindowOf(child.Pid(), Title);
      return window != 0 || !child.Running();
    });
    return window;
  }

  // A generous deadline: on a small, busy machine the engine's processes take
  // their time to end, and the test waits for the exit, not for a time.
  void ExpectExitCode(ChildProcess& child, int code) {
    auto status = child.WaitForExit(std::chrono::seconds(60));
    ASSERT_TRUE(status.has_value()) << "the program did not end";
    EXPECT_EQ(*status, code) << "stderr: " << child.Stderr();
  }
};
SLOW_SUITE(ProcessTest);

TEST_F(ProcessTest, WithoutADisplayTheExecutableReportsTheFailureOnStderrAndExitsWithOne) {
  auto child = StartExecutable({"DISPLAY", "WAYLAND_DISPLAY"});
  ExpectExitCode(*child, 1);
  std::string err = child->Stderr();
  EXPECT_TRUE(std::regex_match(err, std::regex("Exception EDisplayError in module trundel at [0-9A-F]{8}\\.\n"
                                               "Cannot open display\\.\n")))
      << err;
  EXPECT_EQ(child->Stdout(), "");
}

TEST_F(ProcessTest, CloseRequestFromTheWindowManagerEndsTheProgramWithZero) {
  auto child = StartExecutable();
  unsigned long window = WindowOf(*child);
  ASSERT_NE(window, 0u) << "no main window; stderr: " << child->Stderr();
  // What a window manager sends for the close box.
  x11::SendDeleteWindow(window);
  ExpectExitCode(*child, 0);
}

class ProcessUnderWindowManagerTest : public ProcessTest {
 protected:
  void SetUp() override {
    ProcessTest::SetUp();
    manager_ = std::make_unique<WindowManager>(folder_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
  }
  void TearDown() override {
    ProcessTest::TearDown();
    manager_.reset();
  }

  // Waits until the window manager has made the copy's window the active one.
  unsigned long ActiveWindowOf(ChildProcess& child) {
    unsigned long window = WindowOf(child);
    if (window && !WaitFor([&] { return x11::ActiveWindow() == window; }, std::chrono::seconds(10))) return 0;
    return window;
  }

  std::unique_ptr<WindowManager> manager_;
};
SLOW_SUITE(ProcessUnderWindowManagerTest);

TEST_F(ProcessUnderWindowManagerTest, AltF4EndsTheProgramWithZero) {
  auto child = StartExecutable();
  ASSERT_NE(ActiveWindowOf(*child), 0u) << "the main window never became active";
  // The window manager may still be settling the new window's focus when the
  // first key arrives, and then the key goes nowhere; a second Alt+F4 to a
  // program that is already ending changes nothing. So the key is sent again
  // until the program has ended.
  for (int attempt = 0; attempt < 10 && child->Running(); ++attempt) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "alt+F4"}));
    child->WaitForExit(std::chrono::seconds(3));
  }
  ExpectExitCode(*child, 0);
}

TEST_F(ProcessUnderWindowManagerTest, FileExitFromTheKeyboardEndsTheProgramWithZero) {
  auto child = StartExecutable();
  ASSERT_NE(ActiveWindowOf(*child), 0u) << "the main window never became active";
  // F10 opens the File menu; Exit is its last item.
  ASSERT_TRUE(testing_support::Xdotool({"key", "F10", "sleep", "0.3", "key", "Up", "sleep", "0.3", "key", "Return"}));
  ExpectExitCode(*child, 0);
}

TEST_F(ProcessUnderWindowManagerTest, ShowCommandThreeStartsTheMainWindowMaximised) {
  setenv("TRUNDEL_SHOW_COMMAND", "3", 1);
  StartProgramAndSettle();
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(platform::WindowOf(Main())));
  ASSERT_TRUE(
      WaitFor([&] { return gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED; }, std::chrono::seconds(10)))
      << "not maximised";
  auto state = x11::NetWmState(gdk_x11_window_get_xid(window));
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_VERT"), state.end());
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_MAXIMIZED_HORZ"), state.end());
  EXPECT_FALSE(gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED);

  // The page area takes the whole larger client area.
  ASSERT_TRUE(WaitFor([&] { return Main().ClientBounds().width > 1000; }, std::chrono::seconds(5)));
  Bounds client = Main().ClientBounds();
  double scale = Main().Scale();
  EXPECT_EQ(Main().WebBrowser.ActualBounds(),
            (Bounds{0, Scaled(49, scale), client.width, client.height - Scaled(49, scale) - Scaled(19, scale)}));
}

TEST_F(ProcessUnderWindowManagerTest, ShowCommandSevenStartsMinimisedWithoutActivating) {
  setenv("TRUNDEL_SHOW_COMMAND", "7", 1);
  StartProgramAndSettle();
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(platform::WindowOf(Main())));
  ASSERT_TRUE(
      WaitFor([&] { return gdk_window_get_state(window) & GDK_WINDOW_STATE_ICONIFIED; }, std::chrono::seconds(10)))
      << "not minimised";
  RunFor(std::chrono::milliseconds(300));
  auto state = x11::NetWmState(gdk_x11_window_get_xid(window));
  EXPECT_NE(std::find(state.begin(), state.end(), "_NET_WM_STATE_HIDDEN"), state.end());
  EXPECT_FALSE(gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED);
  EXPECT_NE(x11::ActiveWindow(), gdk_x11_window_get_xid(window)) << "the minimised window was activated";
  EXPECT_FALSE(Main().Active());
  // The show handler ran all the same: the home page was loaded.
  EXPECT_EQ(StatusText(), "Выполнено");
}

TEST_F(ProcessUnderWindowManagerTest, NormalStartShowsTheWindowNeitherMaximisedNorMinimised) {
  unsetenv("TRUNDEL_SHOW_COMMAND");
  StartProgramAndSettle();
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(platform::WindowOf(Main())));
  ASSERT_TRUE(WaitFor([&] { return Main().Active(); }, std::chrono::seconds(10))) << "never activated";
  EXPECT_FALSE(gdk_window_get_state(window) & (GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_ICONIFIED));
  EXPECT_EQ(Main().ClientBounds(), (Bounds{0, 0, Scaled(611, Main().Scale()), Scaled(395, Main().Scale())}));
}

}  // namespace
