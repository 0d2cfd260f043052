// The launch commands and shell open: the requests the commands make, what
// the real shell does with each kind of target, and New window starting a
// real, independent copy of the program.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/message_loop.h"
#include "platform/shell.h"
#include "support/Desktop.h"
#include "support/Program.h"

using namespace platform;
using namespace std::chrono_literals;
using testing_support::ProgramTest;
using testing_support::ReadFile;

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& text, bool executable = false) {
  std::ofstream(path, std::ios::binary) << text;
  if (executable) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

void ExpectOpenRequest(const ShellRequest& request, const AnsiString& file) {
  EXPECT_EQ(request.file, file);
  EXPECT_EQ(request.owner, WebMain);
  EXPECT_EQ(request.operation, "open");
  EXPECT_EQ(request.parameters, "");
  EXPECT_EQ(request.directory, "");
  EXPECT_EQ(request.show_command, SW_SHOW);
}

class LaunchTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("A remark\r\n");
  }
};

TEST_F(LaunchTest, AuthorSupportOpensTheSignUpPageThenTheTextDocumentAndNothingElse) {
  StartProgramAndSettle();
  const std::string status = StatusText();
  const AnsiString address = Main().ComboBox.Text();
  const std::size_t history = Main().ComboBox.Count();

  Main().Auto1.Click();
  ASSERT_EQ(shell_.requests.size(), 2u);
  ExpectOpenRequest(shell_.requests[0], settings::SignUpPageAddress);
  ExpectOpenRequest(shell_.requests[1], "Registr.txt");
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_EQ(StatusText(), status);
  EXPECT_EQ(Main().ComboBox.Text(), address);
  EXPECT_EQ(Main().ComboBox.Count(), history);
  EXPECT_FALSE(Main().WebBrowser.Busy()) << "the browser control was asked to load something";
}

// A shell that fails the first request it gets.
class FailingFirstShell : public testing_support::RecordingShell {
 public:
  void Execute(const ShellRequest& request) override {
    RecordingShell::Execute(request);
    if (requests.size() == 1) throw EFileOpenError("The shell cannot open " + request.file);
  }
};

TEST_F(LaunchTest, AuthorSupportOpensTheDocumentEvenWhenTheSignUpPageFailed) {
  StartProgram();
  FailingFirstShell shell;
  Main().Auto1.Click();
  ASSERT_EQ(shell.requests.size(), 2u);
  ExpectOpenRequest(shell.requests[0], settings::SignUpPageAddress);
  ExpectOpenRequest(shell.requests[1], "Registr.txt");
  EXPECT_TRUE(boxes_.shown.empty()) << "the program reported the shell's failure";
}

TEST_F(LaunchTest, NewWindowNamesTheRunningProgramsOwnExecutable) {
  StartProgram();
  Main().New1.Click();
  Main().New1.Click();
  ASSERT_EQ(shell_.requests.size(), 2u);
  const std::string own = std::filesystem::canonical("/proc/self/exe").string();
  for (const ShellRequest& request : shell_.requests) {
    ExpectOpenRequest(request, Utf8ToAnsi(own));
    EXPECT_TRUE(std::filesystem::path(request.file).is_absolute()) << "a bare name could start a planted program";
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

// The real shell, with a desktop of its own: handlers for a test scheme and
// for text documents that write down what they were asked to open.
class RealShellTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = std::filesystem::current_path();
    char pattern[] = "/tmp/trundel-shell-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::current_path(folder_);
    // Read once by the desktop libraries, so set before the first request.
    setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
    setenv("XDG_DATA_DIRS", "/usr/share", 1);  // the system's file types
    setenv("XDG_CONFIG_DIRS", (folder_ / "none").c_str(), 1);
    std::filesystem::create_directories(folder_ / "data" / "applications");
    std::filesystem::create_directories(folder_ / "config");
    WriteFile(folder_ / "record",
              "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (folder_ / "opened").string() + "'\n", true);
    WriteFile(folder_ / "data" / "applications" / "trundel-test-handler.desktop",
              "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + (folder_ / "record").string() +
                  " %u\nMimeType=x-scheme-handler/trundeltest;text/plain;\n");
    WriteFile(folder_ / "config" / "mimeapps.list",
              "[Default Applications]\nx-scheme-handler/trundeltest=trundel-test-handler.desktop\n"
              "text/plain=trundel-test-handler.desktop\n");
  }
  void TearDown() override {
    std::filesystem::current_path(previous_folder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  static void Open(const AnsiString& target) {
    ShellRequest request;
    request.operation = "open";
    request.file = target;
    ShellExecute(request);
  }
  // What the handler was asked to open, once it has run.
  std::string Opened(std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      std::string text = ReadFile(folder_ / "opened");
      if (!text.empty()) return text;
      std::this_thread::sleep_for(20ms);
    }
    return {};
  }

  std::filesystem::path folder_;

 private:
  std::filesystem::path previous_folder_;
};

TEST_F(RealShellTest, AddressWithASchemeGoesToTheDesktopsHandlerForIt) {
  Open("trundeltest:hello?x=1&y=2");
  EXPECT_EQ(Opened(), "trundeltest:hello?x=1&y=2\n");
}

TEST_F(RealShellTest, BareFileNameIsFoundInTheCurrentFolderAndOpenedWithItsTypesHandler) {
  // Executable or not, a text document is opened, never run.
  WriteFile(folder_ / "Registr.txt", "#!/bin/sh\ntouch '" + (folder_ / "ran").string() + "'\n", true);
  Open("Registr.txt");
  // The handler gets the document as a path or as its file URI.
  const std::string opened = Opened();
  const std::string path = (folder_ / "Registr.txt").string();
  EXPECT_TRUE(opened == path + "\n" || opened == "file://" + path + "\n") << opened;
  EXPECT_FALSE(std::filesystem::exists(folder_ / "ran"));
}

TEST_F(RealShellTest, ProgramIsStartedWithAnArgumentVectorNotACommandLine) {
  const std::string name = "new copy; touch injected";
  WriteFile(folder_ / name,
            "#!/bin/sh\nprintf '%s %s\\n' \"$#\" \"$TRUNDEL_SHOW_COMMAND\" > '" + (folder_ / "opened").string() + "'\n",
            true);
  Open(Utf8ToAnsi(name));
  EXPECT_EQ(Opened(), "0 5\n") << "started with no arguments and the show command";
  EXPECT_FALSE(std::filesystem::exists(folder_ / "injected")) << "the name went through a command line";
}

TEST_F(RealShellTest, TargetThatCannotBeOpenedIsIgnored) {
  Open("Registr.txt");  // no such file here
  Open("no-handler-scheme:anything");
  Open("");
  EXPECT_EQ(Opened(500ms), "");
}

// The real program, started twice: its New window command starts a second,
// independent copy, which keeps running when the first one closes.
// Copies of the built program (not its engine's helper processes, which
// inherit the environment too) whose environment holds the tag.
std::vector<pid_t> CopiesTagged(const std::string& tag) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(entry.path() / "stat");
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') continue;
    std::error_code error;
    auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (error || program != std::filesystem::canonical(TRUNDEL_EXECUTABLE)) continue;
    std::string environment = ReadFile(entry.path() / "environ");
    std::istringstream variables(environment);
    std::string variable;
    while (std::getline(variables, variable, '\0'))
      if (variable == tag) found.push_back(pid_t(std::stoi(name)));
  }
  return found;
}

bool Alive(pid_t pid) {
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return done();
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(NewWindowTest, StartsASecondCopyThatOutlivesTheFirst) {
  char pattern[] = "/tmp/trundel-copies-XXXXXX";
  std::filesystem::path folder = mkdtemp(pattern);
  WriteFile(folder / "Repl.dat", "A remark\r\n");
  testing_support::WindowManager window_manager(folder);
  ASSERT_TRUE(window_manager.Running());
  const std::string tag = "TRUNDEL_TEST_COPY=" + std::to_string(getpid());
  const std::string title = "Vantrel Intranet Trundel";

  testing_support::ChildProcess first({TRUNDEL_EXECUTABLE}, folder, {}, {tag});
  unsigned long first_window = 0;
  ASSERT_TRUE(WaitUntil([&] { return (first_window = testing_support::x11::FindWindowOf(first.Pid(), title)) != 0; },
                        30s))
      << "the first copy's window did not appear: " << first.Stderr();
  ASSERT_TRUE(WaitUntil([&] { return testing_support::x11::ActiveWindow() == first_window; }, 10s));

  // File > New window, from the keyboard.
  for (const char* key : {"F10", "Down", "Return"}) {
    testing_support::Xdotool({"key", key});
    std::this_thread::sleep_for(300ms);
  }
  pid_t second = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (pid_t pid : CopiesTagged(tag))
      if (pid != first.Pid()) second = pid;
    return second != 0;
  }, 20s)) << "no second copy started";
  unsigned long second_window = 0;
  EXPECT_TRUE(WaitUntil([&] { return (second_window = testing_support::x11::FindWindowOf(second, title)) != 0; },
                        30s))
      << "the second copy's main window did not appear";
  EXPECT_NE(second_window, first_window);

  // Closing the first copy leaves the second one running.
  testing_support::x11::SendDeleteWindow(first_window);
  EXPECT_EQ(first.WaitForExit(20s), std::optional<int>(0));
  std::this_thread::sleep_for(1s);
  EXPECT_TRUE(Alive(second)) << "the second copy ended with the first";
  EXPECT_NE(testing_support::x11::FindWindowOf(second, title), 0u) << "the second copy's window went";

  if (second_window) testing_support::x11::SendDeleteWindow(second_window);
  if (!WaitUntil([&] { return !Alive(second); }, 20s)) kill(second, SIGKILL);
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
}

}  // namespace
