/*
 * Runs the whole program inside the test's own process, in a fresh temporary folder that serves as
 * the current directory. The folder comes first, then the remark file if a test wants one, then
 * the start-up, before which there is no main window to ask about. Failed waits report the
 * program's state, and TearDown takes the windows down before it removes the folder.
 */
#include "support/Program.h"

#include <fstream>

#include "app/StartUp.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"

using platform::operator""_a;

namespace testing_support {

void ProgramTest::SetUp() {
  previous_folder_ = std::filesystem::current_path();
  // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array.
  char pattern[] = "/tmp/trundel-test-XXXXXX";
  folder_ = mkdtemp(pattern);
  std::filesystem::current_path(folder_);
}

void ProgramTest::TearDown() {
  platform::App().DestroyForms();
  // The process leaves the folder before it is removed; a failed removal lands in `ignored` and
  // does not fail the test.
  std::filesystem::current_path(previous_folder_);
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

void ProgramTest::WriteRemarkFile(const std::string& bytes) {
  std::ofstream(folder_ / "Repl.dat", std::ios::binary) << bytes;
}

void ProgramTest::StartProgram() {
  app::StartUp();
  platform::App().ShowMainForm();
}

void ProgramTest::StartProgramAndSettle() {
  StartProgram();
  // The unreachable home page ends twice: its failed load, then the engine's
  // error page, which names the address. Settled is after the second.
  ASSERT_TRUE(WaitFor([] {
    return WebMain->StatusBar.SimpleText() == "Выполнено"_a && !Busy(WebMain->WebBrowser) &&
           !LocationURL(WebMain->WebBrowser).empty();
  })) << "the home page's load did not end";
  platform::RunFor(std::chrono::milliseconds(50));
}

::testing::AssertionResult ProgramTest::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  return WaitFor({}, done, {}, timeout);
}

::testing::AssertionResult ProgramTest::WaitFor(std::string_view awaited, const std::function<bool()>& done,
                                                const std::function<std::string()>& seen,
                                                std::chrono::milliseconds timeout) {
  // An empty `seen` is left out, since calling an empty std::function throws.
  return testing_support::WaitFor(awaited, done, [&] { return (seen ? seen() + "; " : "") + ProgramState(); }, timeout);
}

std::string ProgramTest::ProgramState() {
  if (!WebMain) return "the program not started";
  return "status «" + Abridged(platform::AnsiToUtf8(WebMain->StatusBar.SimpleText())) + "», " +
         BrowserState(WebMain->WebBrowser);
}

void ProgramTest::LoadAndWait(const std::string& address) {
  int completes = 0;
  auto previous = Main().WebBrowser.OnDownloadComplete;
  Main().WebBrowser.OnDownloadComplete = [&](platform::Object& sender) {
    // The program's own handler runs first, so its reaction is done when the count rises.
    previous(sender);
    ++completes;
  };
  Main().WebBrowser.Navigate(platform::Utf8ToWide(address));
  ::testing::AssertionResult ended = WaitFor([&] { return completes > 0 && !Busy(Main().WebBrowser); });
  // Put back before the assertion, which returns on failure: the handler refers to locals of this
  // function.
  Main().WebBrowser.OnDownloadComplete = previous;
  ASSERT_TRUE(ended) << "no download-complete for " << address;
}

std::string ProgramTest::StatusText() const { return platform::AnsiToUtf8(Main().StatusBar.SimpleText()); }

TWebMain& ProgramTest::Main() const { return *WebMain; }

}  // namespace testing_support
