// The launch commands and shell open: the requests the commands make, what
// the real shell does with each kind of target, and New window starting a
// real, independent copy of the program.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Slow.h"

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
  EXPECT_FALSE(Busy(Main().WebBrowser)) << "the browser control was asked to load something";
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

// Copies the tests' marker program to `path`, execute bit set: run, it
// leaves "<path>.ran" behind.
void PlantProgram(const std::filesystem::path& path) {
  std::filesystem::copy_file(TRUNDEL_RAN_MARKER, path, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

bool Ran(const std::filesystem::path& program) { return std::filesystem::exists(program.string() + ".ran"); }

// The handler gets a document as its path or as its file URI.
bool NamesDocument(const std::string& line, const std::filesystem::path& path) {
  return line == path.string() || line == "file://" + path.string();
}

// The real shell, with a desktop of its own (see HandlerDesktop).
class RealShellTest : public testing::Test {
 protected:
  void SetUp() override {
    previous_folder_ = std::filesystem::current_path();
    char pattern[] = "/tmp/trundel-shell-XXXXXX";
    folder_ = mkdtemp(pattern);
    std::filesystem::current_path(folder_);
    desktop_.emplace(folder_);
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
  std::string Opened(std::chrono::milliseconds timeout = 5s) const { return desktop_->Opened(1, timeout); }

  std::filesystem::path folder_;
  std::optional<testing_support::HandlerDesktop> desktop_;

 private:
  std::filesystem::path previous_folder_;
};
SLOW_SUITE(RealShellTest);

TEST_F(RealShellTest, AddressWithASchemeGoesToTheDesktopsHandlerForIt) {
  Open("trundeltest:hello?x=1&y=2");
  EXPECT_EQ(Opened(), "trundeltest:hello?x=1&y=2\n");
}

// A text document is opened, never run, whatever it holds and whatever its
// mode: the shell goes by the name alone.
struct DocumentCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> write;
};

void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

class RealShellDocumentTest : public RealShellTest, public testing::WithParamInterface<DocumentCase> {};

const DocumentCase kDocuments[] = {
    {"PlainText", [](const std::filesystem::path& path) { WriteFile(path, "Registration\r\n"); }},
    {"ExecutableScript", [](const std::filesystem::path& path) {
       WriteFile(path, "#!/bin/sh\ntouch '" + path.string() + ".ran'\n", true);
     }},
    {"ExecutableProgram", PlantProgram},
};

TEST_P(RealShellDocumentTest, BareFileNameIsOpenedWithTheHandlerForItsNamesType) {
  const std::filesystem::path document = folder_ / "Registr.txt";
  GetParam().write(document);
  Open("Registr.txt");
  const std::string opened = Opened();
  EXPECT_TRUE(NamesDocument(opened.substr(0, opened.find('\n')), document)) << opened;
  EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 1) << opened;
  std::this_thread::sleep_for(200ms);  // a program run by mistake has had time to leave its mark
  EXPECT_FALSE(Ran(document)) << "the document was run";
}

INSTANTIATE_TEST_SUITE_P(Documents, RealShellDocumentTest, testing::ValuesIn(kDocuments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RealShellTest, NoProgramButTheOwnExecutableIsEverStarted) {
  // The marker program itself leaves its mark when it runs.
  PlantProgram(folder_ / "control");
  testing_support::ChildProcess control({(folder_ / "control").string()}, folder_);
  ASSERT_EQ(control.WaitForExit(10s), std::optional<int>(0));
  ASSERT_TRUE(Ran(folder_ / "control"));

  // Programs by every name: bare, relative, absolute, named like the
  // program, named like a command line. None has a handler here.
  const std::vector<std::string> names = {"program", "Trundel.exe", "new copy; touch injected", "setup.exe"};
  std::filesystem::create_directory(folder_ / "bin");
  for (const std::string& name : names) {
    PlantProgram(folder_ / name);
    PlantProgram(folder_ / "bin" / name);
    Open(Utf8ToAnsi(name));
    Open(Utf8ToAnsi("bin/" + name));
    Open(Utf8ToAnsi((folder_ / "bin" / name).string()));
  }
  std::this_thread::sleep_for(500ms);
  for (const std::string& name : names) {
    EXPECT_FALSE(Ran(folder_ / name)) << name;
    EXPECT_FALSE(Ran(folder_ / "bin" / name)) << "bin/" << name;
  }
  EXPECT_FALSE(std::filesystem::exists(folder_ / "injected")) << "a name went through a command line";
  EXPECT_EQ(Opened(100ms), "") << "no handler was asked for";
}

TEST_F(RealShellTest, TargetThatCannotBeOpenedIsIgnored) {
  Open("Registr.txt");  // no such file here
  Open("no-handler-scheme:anything");
  Open("");
  EXPECT_EQ(Opened(500ms), "");
}

// Help > Author support with the real shell and an executable program named
// Registr.txt in the current folder: the sign-up page goes to the web
// handler, the document to the text handler, and nothing is run.
class AuthorSupportRealShellTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    desktop_.emplace(folder_);
    WriteRemarkFile("A remark\r\n");
  }
  std::optional<testing_support::HandlerDesktop> desktop_;
};

TEST_F(AuthorSupportRealShellTest, ExecutableRegistrTxtIsOpenedAsTextAndNotRun) {
  const std::filesystem::path document = folder_ / "Registr.txt";
  PlantProgram(document);
  StartProgram();
  SetShellSeam(nullptr);  // the real shell
  Main().Auto1.Click();
  const std::string opened = desktop_->Opened(2);
  std::vector<std::string> lines;
  std::istringstream split(opened);
  for (std::string line; std::getline(split, line);) lines.push_back(line);
  // The two handlers run side by side, so their lines come in either order.
  ASSERT_EQ(lines.size(), 2u) << opened;
  if (lines[0] != settings::SignUpPageAddress) std::swap(lines[0], lines[1]);
  EXPECT_EQ(lines[0], settings::SignUpPageAddress);
  EXPECT_TRUE(NamesDocument(lines[1], document)) << opened;
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(Ran(document)) << "Registr.txt was run";
  EXPECT_TRUE(boxes_.shown.empty());
  // The handlers have the user's environment, without what the program set
  // for its engine alone (on a machine without Kerberos, a cache kept empty).
  const std::vector<std::string> environments = desktop_->Environments();
  EXPECT_EQ(environments.size(), 2u);
  for (const std::string& printed : environments) {
    const std::string environment = "\n" + printed;
    EXPECT_NE(environment.find("\nHOME="), std::string::npos) << environment;
    for (const char* name : {"\nKRB5CCNAME=", "\nKRB5_CLIENT_KTNAME=", "\nSOUP_GSSAPI_TRUSTED_URIS="})
      EXPECT_EQ(environment.find(name), std::string::npos) << name + 1 << " in " << environment;
  }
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

// The variables a process was started with.
std::vector<std::string> StartedWith(pid_t pid) {
  std::istringstream variables(ReadFile("/proc/" + std::to_string(pid) + "/environ"));
  std::vector<std::string> found;
  for (std::string variable; std::getline(variables, variable, '\0');) found.push_back(variable);
  return found;
}

// The engine's network processes a process started.
std::vector<pid_t> NetworkProcessesOf(pid_t parent) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string line = ReadFile(entry.path() / "stat");
    if (line.rfind(')') == std::string::npos) continue;
    std::istringstream stat(line.substr(line.rfind(')') + 1));
    char state = 0;
    pid_t ppid = 0;
    stat >> state >> ppid;
    std::error_code error;
    auto program = std::filesystem::read_symlink(entry.path() / "exe", error);
    if (!error && ppid == parent && program.filename() == "WebKitNetworkProcess") found.push_back(pid_t(std::stoi(name)));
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
  // Started by its full path, with an argument vector of that path alone and
  // the show command in its environment.
  const std::string own = std::filesystem::canonical(TRUNDEL_EXECUTABLE).string();
  EXPECT_EQ(ReadFile("/proc/" + std::to_string(second) + "/cmdline"), own + std::string(1, '\0'));
  const std::string environment = ReadFile("/proc/" + std::to_string(second) + "/environ");
  EXPECT_NE(environment.find(std::string(1, '\0') + "TRUNDEL_SHOW_COMMAND=5" + std::string(1, '\0')),
            std::string::npos);
  // On a machine without Kerberos the first copy keeps its engine from any
  // Kerberos cache and lets it fall back to NTLM on plain http; the copy it
  // starts chooses that itself, from the user's own environment.
  std::vector<pid_t> networks;
  EXPECT_TRUE(WaitUntil([&] { return !(networks = NetworkProcessesOf(first.Pid())).empty(); }, 20s))
      << "the first copy has no network process";
  const std::vector<std::string> engines = networks.empty() ? std::vector<std::string>{} : StartedWith(networks[0]);
  const std::vector<std::string> copys = StartedWith(second);
  const bool kerberos = std::filesystem::exists("/etc/krb5.conf");
  for (const std::string variable :
       {"KRB5CCNAME=MEMORY:trundel", "KRB5_CLIENT_KTNAME=MEMORY:trundel", "SOUP_GSSAPI_TRUSTED_URIS=http:,https:"}) {
    if (!kerberos) {
      EXPECT_NE(std::find(engines.begin(), engines.end(), variable), engines.end()) << "the engine lacks " << variable;
    }
    const std::string name = variable.substr(0, variable.find('=') + 1);
    EXPECT_EQ(std::find_if(copys.begin(), copys.end(), [&](const std::string& v) { return v.rfind(name, 0) == 0; }),
              copys.end())
        << "the copy was given " << name;
  }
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
SLOW_TEST(NewWindowTest, StartsASecondCopyThatOutlivesTheFirst);

}  // namespace
