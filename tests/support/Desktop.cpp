/*
 * Lets tests act on the program from outside: start and stop processes, move the pointer, type
 * keys, and ask the X server about windows. ChildProcess underlies much of it, as xdotool, the
 * session bus and the window manager all run through it with their output kept in files. The x11
 * helpers mostly open a Connection of their own per call and answer with an empty value or 0 when
 * there is no display or no such property. Process searches climb parent links in a snapshot of
 * /proc. WindowManager depends on order: the bus comes up before the window manager and goes down
 * after it.
 */
#include "support/Desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <map>
#include <sstream>
#include <thread>

#include "platform/control.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"

extern char** environ;

namespace testing_support {

// A file that is missing or cannot be read gives "", which lets callers poll for a file that does
// not exist yet.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

namespace {

// Every call opens its own connection, so the helpers never disturb the
// toolkit's. Windows of other processes may go at any moment: the errors
// that causes are ignored while the connection is open.
class Connection {
 public:
  // The test's own display, or the one named.
  explicit Connection(const std::string& name = {})
      : display_(XOpenDisplay(name.empty() ? nullptr : name.c_str())), previous_(XSetErrorHandler(Ignore)) {}
  // Xlib's error handler is shared by the whole process. XSync brings in the errors of this
  // connection's requests while Ignore is still installed; only then is the previous handler put
  // back. Connections may nest, as in FrameRectangle, provided they end in reverse order.
  ~Connection() {
    if (display_) {
      XSync(display_, False);
      XCloseDisplay(display_);
    }
    XSetErrorHandler(previous_);
  }
  static int Ignore(Display*, XErrorEvent*) { return 0; }
  Display* get() const { return display_; }
  explicit operator bool() const { return display_ != nullptr; }

 private:
  Display* display_;
  XErrorHandler previous_;
};

// The items of a window's 32-bit property (cardinals, atoms, windows), at
// most `most` of them; none when the window has no such property.
std::vector<unsigned long> PropertyItems(Display* display, Window window, const char* name, long most) {
  std::vector<unsigned long> items;
  // With True the atom is not created: None means that no client has used the name yet, so no
  // window can have the property.
  Atom atom = XInternAtom(display, name, True);
  if (atom == None) return items;
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, which here equals items. Xlib hands format 32 data over
  // as an array of long, 8 bytes per item on a 64-bit system, hence the cast to unsigned long
  // rather than to a 32-bit type.
  if (XGetWindowProperty(display, window, atom, 0, most, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 32)
    items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
  if (data) XFree(data);
  return items;
}

// One item is requested, so a longer property gives its first item; a missing or empty one gives
// nullopt.
std::optional<unsigned long> CardinalProperty(Display* display, Window window, const char* name) {
  auto items = PropertyItems(display, window, name, 1);
  if (items.size() != 1) return std::nullopt;
  return items[0];
}

std::string TextProperty(Display* display, Window window, const char* name) {
  Atom property = XInternAtom(display, name, False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  // 1024 counts 32-bit units, so at most 4096 bytes are read and a longer text is cut there.
  // Properties that are not of format 8 give "".
  if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8)
    text.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return text;
}

std::string NameOf(Display* display, Window window) { return TextProperty(display, window, "_NET_WM_NAME"); }

// Depth-first search for a viewable window with this process id and exactly this title; 0 when
// there is none. It has to descend, because a window manager that reparents puts the program's
// window inside a frame which carries neither. Children of a window that does not match are
// searched too.
Window Search(Display* display, Window window, pid_t pid, const std::string& title) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) {
    auto owner = CardinalProperty(display, window, "_NET_WM_PID");
    if (owner && static_cast<pid_t>(*owner) == pid && NameOf(display, window) == title) return window;
  }
  Window root, parent, *children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (XQueryTree(display, window, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count && !found; ++i) found = Search(display, children[i], pid, title);
    if (children) XFree(children);
  }
  return found;
}

// Sends a client message of this type about `window` to `target` (the window
// itself, or the root window for the window manager) and waits until the
// server has it.
void SendMessage(Display* display, Window target, Window window, const char* type, long mask,
                 std::initializer_list<long> data) {
  // Zeroed first, so the values left out of `data` are 0. The message holds five longs, which is
  // the most `data` may have.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, type, False);
  event.xclient.format = 32;
  std::copy(data.begin(), data.end(), event.xclient.data.l);
  // With an empty mask the server delivers the event to the client that created the target window.
  // With the substructure masks on the root window it reaches the window manager.
  XSendEvent(display, target, False, mask, &event);
  XSync(display, False);
}

// The running processes (zombies left out): each one's parent and name.
struct ProcessTable {
  // A parent listed here need not be a key itself, as it may be a zombie or have ended during the
  // scan. Code that climbs has to check before each step.
  std::map<pid_t, pid_t> parent;
  std::map<pid_t, std::string> name;
};

ProcessTable RunningProcesses() {
  ProcessTable table;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      // Entries of /proc that are not processes, such as "self", turn into 0 and are skipped.
      pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
      if (pid <= 0) continue;
      // A process may end between the listing and the read, and the read then
      // fails (ESRCH): ReadFile gives "" for it where a stream iterator throws.
      const std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
      // The name stands in parentheses and may itself contain spaces and parentheses, so it runs
      // from the first "(" to the last ")". "42 (a) b) S 7" gives the name "a) b", the state S and
      // the parent 7.
      std::size_t open = text.find('('), close = text.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(text.substr(close + 2));
      char state = 0;
      pid_t ppid = 0;
      rest >> state >> ppid;
      if (state == 'Z') continue;
      table.parent[pid] = ppid;
      table.name[pid] = text.substr(open + 1, close - open - 1);
    }
    closedir(proc);
  }
  return table;
}

// Ends the processes a session bus has started for its clients (KWin's
// shortcut service, Xfce's settings service, the accessibility bus), which
// would otherwise outlive the bus and the test.
void EndServicesOf(pid_t bus) {
  // dbus-daemon starts each service under a process of its own that waits
  // for it: the services are the bus's descendants, not only its children.
  std::vector<pid_t> services;
  // The services are collected before any signal is sent: once a process in between ends, its
  // children get another parent and no longer lead back to the bus.
  ProcessTable table = RunningProcesses();
  // From each process the climb goes up until it meets the bus, process 1 or a gap in the table.
  // With the bus at 100, its helper 101 and the service 102 under that, both 101 and 102 are
  // listed. The count() check keeps operator[] from adding entries to the map being walked.
  for (const auto& [pid, ppid] : table.parent)
    for (pid_t up = ppid; up > 1; up = table.parent.count(up) ? table.parent[up] : 0)
      if (up == bus) {
        services.push_back(pid);
        break;
      }
  for (pid_t pid : services) kill(pid, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  auto running = [&] {
    // The shared table is refreshed here, so the SIGKILL loop below works on the last look taken.
    // Zombies are not in it and count as ended.
    table = RunningProcesses();
    return std::any_of(services.begin(), services.end(), [&](pid_t pid) { return table.parent.count(pid) > 0; });
  };
  // running() comes first in the condition, so the table is fresh even on the turn that finds the
  // deadline passed.
  while (running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  for (pid_t pid : services)
    if (table.parent.count(pid)) kill(pid, SIGKILL);
}

}  // namespace

namespace {

// The descendants of `of` whose name (/proc/PID/comm, at most 15 bytes)
// begins with `name`.
std::vector<pid_t> DescendantsNamed(const std::string& name, pid_t of) {
  // The climb starts at the parent, so `of` itself is not among the results even if its name fits.
  // Both maps come from one snapshot; a process started later is not seen.
  ProcessTable table = RunningProcesses();
  std::vector<pid_t> found;
  for (const auto& [pid, ppid] : table.parent) {
    if (table.name[pid].rfind(name, 0) != 0) continue;
    for (pid_t up = ppid; up > 1; up = table.parent.count(up) ? table.parent[up] : 0)
      if (up == of) {
        found.push_back(pid);
        break;
      }
  }
  return found;
}

}  // namespace

// The kernel keeps 15 bytes of a process name, so "WebKitWebProcess", with 16, has to be looked
// for without its last letter.
std::vector<pid_t> WebProcesses(pid_t of) { return DescendantsNamed("WebKitWebProces", of); }

// "WebKitNetworkProcess" cut to the same 15 bytes.
std::vector<pid_t> NetworkProcesses(pid_t of) { return DescendantsNamed("WebKitNetworkPr", of); }

// True only when xdotool started, ended within 10 seconds and returned 0. Pauses passed as "sleep"
// arguments count towards that time. On a timeout the destructor of `process` ends it.
bool Xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  ChildProcess process(argv, std::filesystem::temp_directory_path());
  auto code = process.WaitForExit(std::chrono::seconds(10));
  return code && *code == 0;
}

void ClickWithPointer(const platform::Control& control) {
  GtkWidget* widget = WidgetOf(control);
  ClickWithPointer(widget, gtk_widget_get_allocated_width(widget) / 2, gtk_widget_get_allocated_height(widget) / 2);
}

void RightClickWithPointer(const platform::Control& control) {
  GtkWidget* widget = WidgetOf(control);
  // Button 3 is the right button in X's numbering.
  ClickWithPointer(widget, gtk_widget_get_allocated_width(widget) / 2, gtk_widget_get_allocated_height(widget) / 2, 3);
}

// The position is relative to the widget's own top left corner. It is carried to the toplevel and
// then to the screen, where xdotool works, so the widget must be in a realized window.
void ClickWithPointer(GtkWidget* widget, int at_x, int at_y, int button) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int x = 0, y = 0, left = 0, top_edge = 0;
  gtk_widget_translate_coordinates(widget, top, at_x, at_y, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top), &left, &top_edge);
  Xdotool({"mousemove", std::to_string(left + x), std::to_string(top_edge + y), "sleep", "0.1", "click",
           std::to_string(button)});
  // xdotool has ended, so the server has made the events; one round trip
  // brings them all into the toolkit's queue.
  gdk_display_sync(gdk_display_get_default());
  platform::ProcessMessages();
  platform::RunFor(std::chrono::milliseconds(50));
}

// The events are built here and handed straight to GTK without passing through the X server, so
// the window need not have the desktop's keyboard focus. The handlers have run by the time this
// returns.
void TypeKey(GtkWidget* widget, unsigned keyval, unsigned state) {
  // Taking the focus selects the whole text, so only when it is elsewhere.
  if (!gtk_widget_has_focus(widget)) gtk_widget_grab_focus(widget);
  GdkWindow* window = gtk_widget_get_window(gtk_widget_get_toplevel(widget));
  GdkDisplay* display = gdk_window_get_display(window);
  g_autofree GdkKeymapKey* keys = nullptr;
  gint key_count = 0;
  // The first key that produces the symbol lends its keycode and group. When the layout has no
  // such key the event still carries the symbol, with a keycode of 0.
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &key_count);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    g_autoptr(GdkEvent) event = gdk_event_new(type);
    // Freeing the event drops a reference on its window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = static_cast<GdkModifierType>(state);
    if (key_count > 0) {
      event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
      event->key.group = static_cast<guint8>(keys[0].group);
    }
    // A new event has no device; a real key event carries the seat's keyboard.
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
  }
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                           const std::vector<std::string>& unset, const std::vector<std::string>& set) {
  // Together with the process id this keeps the output files of children in one folder apart: the
  // third child of process 812 writes child-812-3.out and child-812-3.err.
  static int serial = 0;
  ++serial;
  std::string stem = "child-" + std::to_string(getpid()) + "-" + std::to_string(serial);
  out_ = folder / (stem + ".out");
  err_ = folder / (stem + ".err");

  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    std::string name = text.substr(0, text.find('='));
    bool dropped = false;
    for (const std::string& u : unset) dropped = dropped || u == name;
    // A variable about to be set is dropped from the inherited ones as well, so that the child
    // does not get two entries of the same name. With "HOME=/a" in `set`, an inherited
    // "HOME=/root" is left out and "HOME=/a" is added after the loop.
    for (const std::string& s : set) dropped = dropped || s.substr(0, s.find('=')) == name;
    if (!dropped) environment.push_back(text);
  }
  environment.insert(environment.end(), set.begin(), set.end());

  // These arrays point into the strings of `argv` and `environment`, which must stay unchanged
  // until the spawn. Both end with the null pointer that exec expects.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // The actions run in the order they were added. The change of folder comes after the output
  // files are opened, so a relative `folder` still resolves against this process's working folder.
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  // -1 marks a child that did not start. WaitForExit then gives nullopt, Running gives false and
  // the destructor signals nobody.
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  // The test for a positive id matters: kill(-1, ...) would signal every process this user may
  // signal. A known status means the child is already reaped and its id may belong to another
  // process.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGTERM);
    if (!WaitForExit(std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      // SIGKILL cannot be held off, so this wait without a time limit ends, and it leaves no
      // zombie behind.
      waitpid(pid_, nullptr, 0);
    }
  }
  std::error_code ignored;
  // The output goes with the object; Stdout and Stderr have to be read before.
  std::filesystem::remove(out_, ignored);
  std::filesystem::remove(err_, ignored);
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
  // waitpid reports an ended child once, so its status is kept and later calls answer from it. A
  // child that did not start has no status, and the answer is nullopt at once.
  if (status_ || pid_ <= 0) return status_;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    int raw = 0;
    pid_t done = waitpid(pid_, &raw, WNOHANG);
    if (done == pid_) {
      // An exit code is kept as it is, and a signal becomes a number below -1: exit 3 gives 3,
      // SIGKILL (9) gives -10.
      status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1 - WTERMSIG(raw);
      return status_;
    }
    // The deadline is checked after waitpid, so a timeout of 0 still looks once. Running depends
    // on that.
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Asking also reaps a child that has ended and stores its status. An exit code of 0 is a status
// too, so such a child counts as not running.
bool ChildProcess::Running() { return pid_ > 0 && !WaitForExit(std::chrono::milliseconds(0)); }
// Can be read while the child still runs, for what it has written so far; WindowManager polls the
// bus's address this way.
std::string ChildProcess::Stdout() const { return ReadFile(out_); }
std::string ChildProcess::Stderr() const { return ReadFile(err_); }

// Builds a desktop under `folder` in which one script handles the listed types, and points this
// process's XDG variables at it. Programs started afterwards inherit them.
HandlerDesktop::HandlerDesktop(const std::filesystem::path& folder) : record_(folder / "opened") {
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
  // The system's file types, without the system's applications: no handler
  // but the recorder is there, whatever the machine has installed.
  std::filesystem::create_directories(folder / "system");
  // Throws when the link is already there, so the folder must not have served an earlier
  // HandlerDesktop.
  std::filesystem::create_symlink("/usr/share/mime", folder / "system" / "mime");
  setenv("XDG_DATA_DIRS", (folder / "system").c_str(), 1);
  // This folder is not created here: no system-wide settings are to be found.
  setenv("XDG_CONFIG_DIRS", (folder / "none").c_str(), 1);
  std::filesystem::create_directories(folder / "data" / "applications");
  std::filesystem::create_directories(folder / "config");
  // The script writes its environment to a file ending in its own process id, then appends its
  // argument as one line to the record. In that order, a run whose line can be read has finished
  // its environment file.
  const std::filesystem::path recorder = folder / "record";
  // Each run also leaves the environment it was started with.
  std::ofstream(recorder) << "#!/bin/sh\nenv > '" << record_.string() << "'.environment.$$\nprintf '%s\\n' \"$1\" >> '"
                          << record_.string() << "'\n";
  std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
  const char* types[] = {"x-scheme-handler/trundeltest", "x-scheme-handler/http", "x-scheme-handler/https",
                         "text/plain"};
  std::ofstream entry(folder / "data" / "applications" / "trundel-test-handler.desktop");
  entry << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << recorder.string() << " %u\nMimeType=";
  std::ofstream defaults(folder / "config" / "mimeapps.list");
  defaults << "[Default Applications]\n";
  // Both files are filled in step: the entry says it can open the type, the list makes it the
  // default. "text/plain" adds "text/plain;" to one and "text/plain=trundel-test-handler.desktop"
  // to the other. The streams close, and so flush, when the constructor ends.
  for (const char* type : types) {
    entry << type << ';';
    defaults << type << "=trundel-test-handler.desktop\n";
  }
  entry << '\n';
}

// Waits until the record holds at least `lines` complete lines, counted by their line ends. When
// the time runs out it returns what is there, which may be fewer lines or "".
std::string HandlerDesktop::Opened(std::size_t lines, std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string text = ReadFile(record_);
  while (std::size_t(std::count(text.begin(), text.end(), '\n')) < lines &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    text = ReadFile(record_);
  }
  return text;
}

// One text per run of the recorder, in whatever order the folder lists them, which need not be the
// order of the runs.
std::vector<std::string> HandlerDesktop::Environments() const {
  std::vector<std::string> found;
  const std::string prefix = record_.filename().string() + ".environment.";
  for (const auto& entry : std::filesystem::directory_iterator(record_.parent_path()))
    if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(ReadFile(entry.path()));
  return found;
}

const std::vector<std::string>& WindowManagerNames() {
  static const std::vector<std::string> names = {"openbox", "mutter",   "kwin_x11", "xfwm4",
                                                 "marco",   "metacity", "icewm",    "fluxbox"};
  return names;
}

namespace {

// How each is started: as the only window manager, without a session
// manager or a compositor where it would start one.
std::vector<std::string> WindowManagerCommand(const std::string& name) {
  if (name == "mutter") return {"mutter", "--x11", "--replace", "--sm-disable"};
  if (name == "metacity" || name == "marco") return {name, "--replace", "--no-composite", "--sm-disable"};
  if (name == "kwin_x11") return {"kwin_x11", "--replace"};
  if (name == "xfwm4") return {"xfwm4", "--replace", "--compositor=off", "--sm-client-disable"};
  // openbox, icewm and fluxbox are started by their plain names.
  return {name};
}

}  // namespace

// Starts a private session bus, then the window manager on it, and waits until that has announced
// itself on the screen. A step that fails ends the constructor early without throwing, and
// running_ is set only at the last one.
WindowManager::WindowManager(const std::filesystem::path& folder, const std::string& name) : name_(name) {
  const std::filesystem::path home = folder / ("home-" + name);
  std::filesystem::create_directories(home / ".config");
  if (name == "fluxbox") {
    // Its styles set the desktop's background through fbsetbg, which on a
    // machine without a wallpaper tool puts up a message window of its own
    // over the program: the background is left as it is instead.
    std::filesystem::create_directories(home / ".fluxbox");
    std::ofstream(home / ".fluxbox" / "overlay") << "background: none\n";
  }
  // --nofork keeps the daemon as the direct child, so that bus_->Pid() is the bus itself and its
  // services can be traced to it. The address goes to stdout, which ChildProcess keeps in a file.
  bus_.emplace(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"}, folder);
  std::string address;
  // The line end shows that the whole address has been written. The wait also stops when the bus
  // ends.
  for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
       address.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline && bus_->Running();
       address = bus_->Stdout())
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (address.find('\n') == std::string::npos) return;
  address.resize(address.find('\n'));
  // A home, settings and cache of its own keep the user's configuration out. Without
  // SESSION_MANAGER it does not join the session the test runs in, and xcb makes a Qt program use
  // X11.
  process_.emplace(WindowManagerCommand(name), folder, std::vector<std::string>{"SESSION_MANAGER"},
                   std::vector<std::string>{"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / ".config").string(),
                                            "XDG_CACHE_HOME=" + (home / ".cache").string(),
                                            "DBUS_SESSION_BUS_ADDRESS=" + address, "QT_QPA_PLATFORM=xcb"});
  Connection connection;
  if (!connection) return;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline && process_->Running()) {
    // The check window names the window manager once it has taken the
    // screen.
    Display* display = connection.get();
    auto check = CardinalProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK");
    if (check && !NameOf(display, *check).empty()) {
      running_ = true;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The window manager goes first, so that it does not lose its bus or ask for more services. The
// services are ended while the bus still runs, because they are found as its descendants.
WindowManager::~WindowManager() {
  process_.reset();
  if (bus_) EndServicesOf(bus_->Pid());
  bus_.reset();
}

std::string WindowManager::Output() const { return process_ ? process_->Stderr() + process_->Stdout() : ""; }

namespace x11 {

// 0 when the display cannot be opened as well as when no window matches. An empty `display` means
// the test's own.
unsigned long FindWindowOf(pid_t pid, const std::string& title, const std::string& display) {
  Connection connection(display);
  if (!connection) return 0;
  return Search(connection.get(), DefaultRootWindow(connection.get()), pid, title);
}

void SendDeleteWindow(unsigned long window, const std::string& display_name) {
  Connection connection(display_name);
  if (!connection) return;
  Display* display = connection.get();
  // Goes to the window itself, as a window manager does when the user closes it, so it works
  // without one. RequestClose asks the window manager instead.
  SendMessage(display, window, window, "WM_PROTOCOLS", NoEventMask,
              {long(XInternAtom(display, "WM_DELETE_WINDOW", False)), CurrentTime});
}

std::optional<std::pair<int, int>> WindowSize(unsigned long window, const std::string& display) {
  Connection connection(display);
  XWindowAttributes attributes;
  // The attributes hold values only after the call succeeds, which it does not for a window that
  // has gone. The size is the client's, without the frame.
  if (!connection || !XGetWindowAttributes(connection.get(), window, &attributes)) return std::nullopt;
  return std::pair{attributes.width, attributes.height};
}

std::vector<std::string> NetWmState(unsigned long window) { return AtomList(window, "_NET_WM_STATE"); }

std::vector<std::string> AtomList(unsigned long window, const std::string& property) {
  std::vector<std::string> names;
  Connection connection;
  if (!connection) return names;
  // Up to 64 atoms are read, and one that the server cannot name is left out.
  for (unsigned long atom : PropertyItems(connection.get(), window, property.c_str(), 64)) {
    char* name = XGetAtomName(connection.get(), atom);
    if (name) names.emplace_back(name);
    if (name) XFree(name);
  }
  return names;
}

// In the order the property has: left, right, top, bottom. Anything but four items gives an empty
// list.
std::vector<long> FrameExtents(unsigned long window) {
  Connection connection;
  if (!connection) return {};
  auto items = PropertyItems(connection.get(), window, "_NET_FRAME_EXTENTS", 4);
  if (items.size() != 4) return {};
  return std::vector<long>(items.begin(), items.end());
}

// Both are asked for, since a window manager may set the frame extents on request before it
// manages the window.
bool Managed(unsigned long window) {
  return FrameExtents(window).size() == 4 && !AtomList(window, "_NET_WM_ALLOWED_ACTIONS").empty();
}

std::vector<std::string> PropertyNames(unsigned long window) {
  std::vector<std::string> names;
  Connection connection;
  if (!connection) return names;
  int count = 0;
  Atom* atoms = XListProperties(connection.get(), window, &count);
  for (int i = 0; i < count; ++i) {
    char* name = XGetAtomName(connection.get(), atoms[i]);
    if (name) names.emplace_back(name);
    if (name) XFree(name);
  }
  if (atoms) XFree(atoms);
  return names;
}

void Iconify(unsigned long window) {
  Connection connection;
  if (!connection) return;
  // This sends a request to the window manager and does not wait for it to act; WmState shows when
  // it has.
  XIconifyWindow(connection.get(), window, DefaultScreen(connection.get()));
  XSync(connection.get(), False);
}

long WmState(unsigned long window) {
  Connection connection;
  if (!connection) return 0;
  auto items = PropertyItems(connection.get(), window, "WM_STATE", 2);
  // The first item is the state: 1 is normal, 3 iconic. 0 is withdrawn, and also the answer when
  // the property is missing.
  return items.empty() ? 0 : long(items[0]);
}

std::vector<unsigned long> StackingOrder() {
  Connection connection;
  if (!connection) return {};
  // The window manager keeps this list from bottom to top.
  return PropertyItems(connection.get(), DefaultRootWindow(connection.get()), "_NET_CLIENT_LIST_STACKING", 1024);
}

std::vector<int> FrameRectangle(unsigned long window) {
  Connection connection;
  auto extents = FrameExtents(window);
  XWindowAttributes attributes;
  if (!connection || extents.size() != 4 || !XGetWindowAttributes(connection.get(), window, &attributes)) return {};
  int x = 0, y = 0;
  Window child;
  // Asked from the server, since the attributes' own x and y are relative to the parent, which is
  // the frame once the window is reparented.
  XTranslateCoordinates(connection.get(), window, attributes.root, 0, 0, &x, &y, &child);
  // A client of 800x600 at (105, 130) with extents 5, 5, 30, 5 gives 100, 100, 810, 635.
  return {x - int(extents[0]), y - int(extents[2]), attributes.width + int(extents[0] + extents[1]),
          attributes.height + int(extents[2] + extents[3])};
}

bool FrameAbove(unsigned long upper, unsigned long lower) {
  Connection connection;
  if (!connection) return false;
  Display* display = connection.get();
  // The window's ancestor among the root's children: its frame, or itself
  // when it has none.
  auto top_level = [display](Window window) {
    // Climbs until the parent is the root window. The query fails when a window has gone on the
    // way, and the result is then 0.
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    while (XQueryTree(display, window, &root, &parent, &children, &count)) {
      if (children) XFree(children);
      children = nullptr;
      if (parent == root || parent == 0) return window;
      window = parent;
    }
    return Window(0);
  };
  Window upper_frame = top_level(upper), lower_frame = top_level(lower);
  Window root = 0, parent = 0, *children = nullptr;
  unsigned int count = 0;
  // The root's children come in stacking order, so the positions of the two frames in the list can
  // be compared.
  if (!upper_frame || !lower_frame || !XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
    return false;
  int upper_at = -1, lower_at = -1;  // bottom to top
  for (unsigned int i = 0; i < count; ++i) {
    if (children[i] == upper_frame) upper_at = int(i);
    if (children[i] == lower_frame) lower_at = int(i);
  }
  if (children) XFree(children);
  // False too when a frame has left the list or when both windows share one, as the positions are
  // then equal.
  return upper_at >= 0 && lower_at >= 0 && upper_at > lower_at;
}

void RequestClose(unsigned long window) {
  Connection connection;
  if (!connection) return;
  Display* display = connection.get();
  // Source 2: a pager or task bar, which the user works.
  SendMessage(display, DefaultRootWindow(display), window, "_NET_CLOSE_WINDOW",
              SubstructureRedirectMask | SubstructureNotifyMask, {CurrentTime, 2});
}

int ContrastOnScreen(int left, int top, int width, int height) {
  Connection connection;
  if (!connection || width <= 0 || height <= 0) return 0;
  Display* display = connection.get();
  Screen* screen = DefaultScreenOfDisplay(display);
  left = std::max(left, 0);
  top = std::max(top, 0);
  // The server refuses a rectangle that reaches beyond the root window, so it is trimmed to the
  // screen. One that lies wholly outside ends with no width or height and gives 0.
  width = std::min(width, WidthOfScreen(screen) - left);
  height = std::min(height, HeightOfScreen(screen) - top);
  if (width <= 0 || height <= 0) return 0;
  XImage* image = XGetImage(display, DefaultRootWindow(display), left, top, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (!image) return 0;
  int darkest = 255, brightest = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The weights add up to 1000, which keeps the luma within 0 to 255: white gives 255, pure
      // red 76. An area of one colour has a contrast of 0, and pure red on black has 76.
      unsigned long pixel = XGetPixel(image, x, y);
      // A 24-bit true-colour screen, as Xvfb's.
      int luma = int((299 * ((pixel >> 16) & 0xFF) + 587 * ((pixel >> 8) & 0xFF) + 114 * (pixel & 0xFF)) / 1000);
      darkest = std::min(darkest, luma);
      brightest = std::max(brightest, luma);
    }
  XDestroyImage(image);
  return std::max(brightest - darkest, 0);
}

void SetResolution(int dots_per_inch) {
  Connection connection;
  if (!connection) return;
  Display* display = connection.get();
  // Replaces the whole resource string of the root window, so other resources kept there are gone
  // afterwards.
  std::string resources = "Xft.dpi:\t" + std::to_string(dots_per_inch) + "\n";
  XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.c_str()), int(resources.size()));
  XSync(display, False);
}

std::string RootTextProperty(const std::string& property) {
  Connection connection;
  if (!connection) return {};
  return TextProperty(connection.get(), DefaultRootWindow(connection.get()), property.c_str());
}

// 0 when the property is missing as well as when it says that no window is active.
unsigned long ActiveWindow() {
  Connection connection;
  if (!connection) return 0;
  return CardinalProperty(connection.get(), DefaultRootWindow(connection.get()), "_NET_ACTIVE_WINDOW").value_or(0);
}

std::vector<unsigned long> MotifHints(unsigned long window) {
  Connection connection;
  if (!connection) return {};
  // The hints have five fields: flags, functions, decorations, input mode and status.
  return PropertyItems(connection.get(), window, "_MOTIF_WM_HINTS", 5);
}

// Keeps a connection open for the object's lifetime, because the server sends bell notices to the
// connection that asked for them. Without a display or the XKB extension it does not listen, and
// Count does not rise.
BellCounter::BellCounter() : display_(XOpenDisplay(nullptr)) {
  auto* display = static_cast<Display*>(display_);
  if (!display) return;
  int opcode = 0, error_base = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  if (!XkbQueryExtension(display, &opcode, &event_base_, &error_base, &major, &minor)) return;
  // The first mask names the bits to change and the second their new values.
  listening_ = XkbSelectEvents(display, XkbUseCoreKbd, XkbBellNotifyMask, XkbBellNotifyMask);
  // The request has reached the server when the constructor returns, so a bell rung right after it
  // is counted.
  XSync(display, False);
}

BellCounter::~BellCounter() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

// The total since construction; reading it does not reset it.
int BellCounter::Count() {
  auto* display = static_cast<Display*>(display_);
  if (!listening_) return count_;
  // The toolkit's bell has reached the server, and the server's notice of it
  // has reached this connection.
  gdk_display_sync(gdk_display_get_default());
  XSync(display, False);
  // XSync with False leaves the events it received in the queue, where this loop takes them out.
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    // XKB events share one event code, the base the server gave; the kind is in xkb_type.
    if (event.type == event_base_ && reinterpret_cast<XkbAnyEvent&>(event).xkb_type == XkbBellNotify) ++count_;
  }
  return count_;
}

}  // namespace x11

}  // namespace testing_support
