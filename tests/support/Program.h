// A fixture that starts the whole program in the test's process, with the
// modal boxes, the open, save, print and sign-in dialogs and the shell behind
// recording seams, in a folder of its own as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "support/Seams.h"
#include "support/TestServer.h"
#include "support/Wait.h"

class TWebMain;

namespace testing_support {

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes Repl.dat into the current directory (before StartProgram).
  void WriteRemarkFile(const std::string& bytes);
  // Start-up up to the shown main window, without the outer message loop.
  void StartProgram();
  // Start-up, then waits until the home page's load has ended.
  void StartProgramAndSettle();

  // Waits for `done`; a failure says what the program showed at the
  // deadline: its status line and its page.
  static ::testing::AssertionResult WaitFor(const std::function<bool()>& done,
                                            std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The same, naming what is awaited and what else to report at the deadline.
  static ::testing::AssertionResult WaitFor(std::string_view awaited, const std::function<bool()>& done,
                                            const std::function<std::string()>& seen = {},
                                            std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // The status line and the page, as a failed wait reports them.
  static std::string ProgramState();
  // Loads a page and waits for its download-complete.
  void LoadAndWait(const std::string& address);
  std::string StatusText() const;
  TWebMain& Main() const;

  std::filesystem::path folder_;
  TestServer server_;
  RecordingMessageBoxes boxes_;
  RecordingShell shell_;
  ScriptedOpenDialog open_dialog_;
  ScriptedSaveDialog save_dialog_;
  CountingPrintDialog print_dialog_;
  ScriptedSignInDialog sign_in_;

 private:
  std::filesystem::path previous_folder_;
};

}  // namespace testing_support
