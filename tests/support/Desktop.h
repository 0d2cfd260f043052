// The desktop around the program under test: real input through the X
// server (xdotool), a window manager (openbox, or any of the desktops' own)
// on the test's display, and copies of the built program run as child
// processes.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Control;
}
struct _GtkWidget;

namespace testing_support {

// The whole file, as bytes.
std::string ReadFile(const std::filesystem::path& path);

// The engine's web processes among the descendants of `of` (this process).
std::vector<pid_t> WebProcesses(pid_t of = getpid());
// The same for its network processes.
std::vector<pid_t> NetworkProcesses(pid_t of = getpid());

// Runs xdotool with these arguments and waits for it; true when it succeeded.
bool Xdotool(const std::vector<std::string>& arguments);

// Moves the real pointer to the middle of a control and clicks button 1, as
// a user does, then lets the program handle the events.
void ClickWithPointer(const platform::Control& control);
// The same at a point of any widget, in the widget's own coordinates (e.g. a
// row of an open list).
void ClickWithPointer(_GtkWidget* widget, int x, int y, int button = 1);
// Button 3 in the middle of a control: its context menu.
void RightClickWithPointer(const platform::Control& control);

// A key typed into a widget as the display delivers it: press and release,
// routed by the toolkit from the widget's window to the focused widget.
// `state` holds the modifiers (GdkModifierType).
void TypeKey(_GtkWidget* widget, unsigned keyval, unsigned state = 0);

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

// The window managers of the desktops people run, by the name of their
// program: openbox, mutter (GNOME), kwin_x11 (KDE), xfwm4 (Xfce), marco
// (MATE), metacity, icewm and fluxbox.
const std::vector<std::string>& WindowManagerNames();

// A window manager on the test's display (openbox unless named), for the
// tests that need window decorations, Alt+F4 and real maximise and iconify.
// It runs with a home folder and a session bus of its own under `folder`
// (the GNOME, KDE and Xfce ones take their key bindings and settings from
// services on the bus). Waits until it manages the screen.
class WindowManager {
 public:
  explicit WindowManager(const std::filesystem::path& folder, const std::string& name = "openbox");
  ~WindowManager();
  bool Running() const noexcept { return running_; }
  const std::string& Name() const noexcept { return name_; }
  // What it printed, for a failure message.
  std::string Output() const;

 private:
  std::string name_;
  std::optional<ChildProcess> bus_;
  std::optional<ChildProcess> process_;
  bool running_ = false;
};

// A desktop of the test's own in `folder`: one recorder is the handler of
// text documents, of web addresses and of the test scheme "trundeltest:",
// and writes down each target it is asked to open, one line each. Made before
// the process's first shell request: the desktop libraries read their
// folders once.
class HandlerDesktop {
 public:
  explicit HandlerDesktop(const std::filesystem::path& folder);
  // What the handler was asked to open, once it holds at least `lines` lines
  // or the time is up.
  std::string Opened(std::size_t lines = 1, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  // The environment of each handler run so far, as `env` prints it (a line
  // a variable). A handler leaves it before it records what it opened.
  std::vector<std::string> Environments() const;

 private:
  std::filesystem::path record_;
};

// Xlib helpers on the test's own display.
namespace x11 {
// The viewable top-level window of process `pid` with this title, or 0.
// `display` names another X server than the test's own (e.g. ":5").
unsigned long FindWindowOf(pid_t pid, const std::string& title, const std::string& display = {});
// Sends WM_DELETE_WINDOW to the window, as a window manager does for the
// close box.
void SendDeleteWindow(unsigned long window, const std::string& display = {});
// The window's width and height, or nothing once it has gone.
std::optional<std::pair<int, int>> WindowSize(unsigned long window, const std::string& display = {});
// The atoms of the window's _NET_WM_STATE, by name.
std::vector<std::string> NetWmState(unsigned long window);
// A text property of the root window (such as a window manager's _OB_*
// properties), or "" when it is not set.
std::string RootTextProperty(const std::string& property);
// The window manager's _NET_ACTIVE_WINDOW, or 0.
unsigned long ActiveWindow();
// Sets the display's Xft.dpi resource, as `xrdb` does for a desktop with
// larger text; the toolkit reads it when it connects.
void SetResolution(int dots_per_inch);
// The atom names of an ATOM-list property of the window (such as
// _NET_WM_ALLOWED_ACTIONS), and the four numbers of _NET_FRAME_EXTENTS.
std::vector<std::string> AtomList(unsigned long window, const std::string& property);
std::vector<long> FrameExtents(unsigned long window);
// Whether the window manager has framed the window and said what it allows
// there: it sets the frame extents first, the allowed actions a moment later.
bool Managed(unsigned long window);
// The names of every property the window carries.
std::vector<std::string> PropertyNames(unsigned long window);
// Asks the window manager to minimise the window, as a task bar or the
// frame's minimise box does (WM_CHANGE_STATE to the iconic state).
void Iconify(unsigned long window);
// The window's WM_STATE: 1 normal, 3 iconic, 0 withdrawn or unknown.
long WmState(unsigned long window);
// The managed windows, bottom to top, as the window manager stacks them
// (_NET_CLIENT_LIST_STACKING).
std::vector<unsigned long> StackingOrder();
// The frame's outer rectangle on the screen: left, top, width, height.
std::vector<int> FrameRectangle(unsigned long window);
// Whether the server stacks `upper`'s frame above `lower`'s: the order of the
// root window's children, which is what the screen shows, whatever the window
// manager lists in _NET_CLIENT_LIST_STACKING.
bool FrameAbove(unsigned long upper, unsigned long lower);
// Asks the window manager to close the window (_NET_CLOSE_WINDOW), as a task
// bar or a pager does; the window manager decides whether it passes it on.
void RequestClose(unsigned long window);
// The contrast the screen shows in the rectangle as the server has drawn it:
// the brightest pixel's luma less the darkest's, 0 to 255 (0 when the
// rectangle is off the screen or empty). Text on a title bar gives much, a
// flat or gently shaded background little.
int ContrastOnScreen(int left, int top, int width, int height);
// The Motif frame hints the window carries (_MOTIF_WM_HINTS: flags,
// functions, decorations, input mode, status), or nothing.
std::vector<unsigned long> MotifHints(unsigned long window);

// Counts the bells rung on the test's display from the moment it is made, as
// the server tells of them (XKB's bell notices).
class BellCounter {
 public:
  BellCounter();
  ~BellCounter();
  BellCounter(const BellCounter&) = delete;
  BellCounter& operator=(const BellCounter&) = delete;
  // Whether the server tells of bells at all.
  bool Listening() const noexcept { return listening_; }
  // The bells rung so far, once the toolkit's requests have reached the
  // server.
  int Count();

 private:
  void* display_;  // Display*, kept out of the header's includes
  int event_base_ = 0;
  bool listening_ = false;
  int count_ = 0;
};
}  // namespace x11

}  // namespace testing_support
