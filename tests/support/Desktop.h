// The desktop around the program under test: real input through the X
// server (xdotool), a window manager (openbox) on the test's display, and
// copies of the built program run as child processes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Control;
}

namespace testing_support {

// The whole file, as bytes.
std::string ReadFile(const std::filesystem::path& path);

// The engine's web processes among this process's descendants.
std::vector<pid_t> WebProcesses();

// Runs xdotool with these arguments and waits for it; true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments);

// Moves the real pointer to the middle of a control and clicks button 1, as
// a user does, then lets the program handle the events.
void ClickWithPointer(const platform::Control& control);

// A process started with an argument vector, ended (SIGTERM) if still
// running when this object goes.
class ChildProcess {
 public:
  // `unset` names environment variables the child does not get; `set` adds
  // or replaces "NAME=value" entries. Output goes to files in `folder`.
  ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
               const std::vector<std::string>& unset = {}, const std::vector<std::string>& set = {});
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const noexcept { return pid_; }
  // The exit code once the process has ended by itself within the time, or
  // nothing (-1 - signal number when a signal ended it).
  std::optional<int> WaitForExit(std::chrono::milliseconds timeout);
  bool Running();
  std::string Stdout() const;
  std::string Stderr() const;

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::filesystem::path out_, err_;
};

// Openbox on the test's display, for the tests that need window decorations,
// Alt+F4 and real maximise and iconify. Waits until it manages the screen.
class WindowManager {
 public:
  explicit WindowManager(const std::filesystem::path& folder);
  ~WindowManager();
  bool Running() const noexcept { return running_; }

 private:
  std::optional<ChildProcess> process_;
  bool running_ = false;
};

// Xlib helpers on the test's own display.
namespace x11 {
// The viewable top-level window of process `pid` with this title, or 0.
unsigned long FindWindowOf(pid_t pid, const std::string& title);
// Sends WM_DELETE_WINDOW to the window, as a window manager does for the
// close box.
void SendDeleteWindow(unsigned long window);
// The atoms of the window's _NET_WM_STATE, by name.
std::vector<std::string> NetWmState(unsigned long window);
// The window manager's _NET_ACTIVE_WINDOW, or 0.
unsigned long ActiveWindow();
}  // namespace x11

}  // namespace testing_support
