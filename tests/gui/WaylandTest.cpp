// The program on a Wayland desktop, as GNOME on Debian starts one: a
// compositor (weston, headless) with XWayland beside it, WAYLAND_DISPLAY and
// DISPLAY both set. The program comes up as an X client of XWayland, so that
// its windows keep their places and stacking as under X; with Wayland alone
// it still starts and runs as a native client.
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Slow.h"

using testing_support::ChildProcess;
using testing_support::ProgramTest;
namespace x11 = testing_support::x11;

namespace {

using namespace std::chrono_literals;

constexpr char Title[] = "Vantrel Intranet Trundel";
constexpr char Socket[] = "wayland-0";

// Weston on its headless back end, on a socket in a private runtime folder,
// with XWayland started on the first X connection. Stopped when this goes.
class Weston {
 public:
  explicit Weston(const std::filesystem::path& folder) {
    char pattern[] = "/tmp/trundel-wayland-XXXXXX";  // mkdtemp makes it 0700
    if (!mkdtemp(pattern)) {
      failure_ = "no runtime folder";
      return;
    }
    runtime_ = pattern;
    std::filesystem::path log = runtime_ / "weston.log";
    process_.emplace(std::vector<std::string>{"weston", "--backend=headless-backend.so", "--xwayland", "--no-config",
                                              "--idle-time=0", std::string("--socket=") + Socket,
                                              "--log=" + log.string()},
                     folder, std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"},
                     std::vector<std::string>{"XDG_RUNTIME_DIR=" + runtime_.string()});
    // Ready once the socket is there and XWayland's display is named.
    const std::regex listening("xserver listening on display (:[0-9]+)");
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline && process_->Running()) {
      std::smatch match;
      std::string text = testing_support::ReadFile(log);
      if (std::filesystem::exists(runtime_ / Socket) && std::regex_search(text, match, listening)) {
        x_display_ = match[1];
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
    failure_ = "weston did not start: " + testing_support::ReadFile(log) + process_->Stderr();
  }
  ~Weston() {
    process_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
  }

  bool Running() const { return failure_.empty(); }
  const std::string& Failure() const { return failure_; }
  const std::string& XDisplay() const { return x_display_; }
  // The environment a Wayland session gives its programs.
  std::vector<std::string> WaylandSession() const {
    return {"XDG_RUNTIME_DIR=" + runtime_.string(), std::string("WAYLAND_DISPLAY=") + Socket};
  }

 private:
  std::filesystem::path runtime_;
  std::optional<ChildProcess> process_;
  std::string x_display_;
  std::string failure_;
};

class WaylandTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A remark list, so that the copy under test starts without a box.
    WriteRemarkFile("Первая реплика\r\n");
    weston_.emplace(folder_);
    if (!weston_->Running()) GTEST_SKIP() << weston_->Failure();
  }
  void TearDown() override {
    weston_.reset();
    ProgramTest::TearDown();
  }

  // The built program; GDK_BACKEND is the tests' own choice, never the
  // program's, so the copy does not get it.
  std::unique_ptr<ChildProcess> StartExecutable(std::vector<std::string> unset, const std::vector<std::string>& set) {
    unset.push_back("GDK_BACKEND");
    return std::make_unique<ChildProcess>(std::vector<std::string>{TRUNDEL_EXECUTABLE}, folder_, unset, set);
  }

  // The copy's main window on that X server, once it is on the screen.
  unsigned long WindowOf(ChildProcess& child, const std::string& display) {
    unsigned long window = 0;
    WaitFor([&] {
      window = x11::FindWindowOf(child.Pid(), Title, display);
      return window != 0 || !child.Running();
    });
    return window;
  }

  std::optional<Weston> weston_;
};
SLOW_SUITE(WaylandTest);

TEST_F(WaylandTest, WithXWaylandThereTheProgramIsAnXClientAtItsDesignedSize) {
  // The main window's size on a plain X server: the designed client area
  // and the menu bar above it.
  std::optional<std::pair<int, int>> designed;
  {
    auto reference = StartExecutable({"WAYLAND_DISPLAY"}, {});
    unsigned long window = WindowOf(*reference, "");
    ASSERT_NE(window, 0u) << "no main window on the plain X server; stderr: " << reference->Stderr();
    designed = x11::WindowSize(window);
  }
  ASSERT_TRUE(designed);
  EXPECT_EQ(designed->first, 611);
  EXPECT_GT(designed->second, 395);

  std::vector<std::string> session = weston_->WaylandSession();
  session.push_back("DISPLAY=" + weston_->XDisplay());
  auto child = StartExecutable({}, session);
  unsigned long window = WindowOf(*child, weston_->XDisplay());
  ASSERT_NE(window, 0u) << "no main window in XWayland's window tree; stderr: " << child->Stderr();
  EXPECT_TRUE(WaitFor([&] { return x11::WindowSize(window, weston_->XDisplay()) == designed; }, 10s))
      << "the main window is " << x11::WindowSize(window, weston_->XDisplay()).value_or(std::pair{0, 0}).first
      << " x " << x11::WindowSize(window, weston_->XDisplay()).value_or(std::pair{0, 0}).second;

  // What the compositor's X window manager sends for the close box.
  x11::SendDeleteWindow(window, weston_->XDisplay());
  auto status = child->WaitForExit(15s);
  ASSERT_TRUE(status.has_value()) << "the program did not end";
  EXPECT_EQ(*status, 0) << "stderr: " << child->Stderr();
}

TEST_F(WaylandTest, WithWaylandAloneTheProgramStartsAndRunsAsAWaylandClient) {
  // The protocol log on stderr shows what the program asks of the compositor.
  std::vector<std::string> session = weston_->WaylandSession();
  session.push_back("WAYLAND_DEBUG=client");
  auto child = StartExecutable({"DISPLAY"}, session);

  // Its main window: a toplevel with the program's title, configured by the
  // compositor and acknowledged from the program's message loop.
  auto shown = [&] {
    std::string log = child->Stderr();
    std::size_t title = log.find(std::string(".set_title(\"") + Title + "\")");
    return title != std::string::npos && log.find("xdg_toplevel@", title > 40 ? title - 40 : 0) < title &&
           log.find(".ack_configure(", title) != std::string::npos;
  };
  ASSERT_TRUE(WaitFor([&] { return shown() || !child->Running(); })) << "no toplevel window";
  ASSERT_TRUE(shown()) << "the program ended; stderr: " << child->Stderr().substr(0, 4000);
  EXPECT_TRUE(child->Running());
  EXPECT_EQ(child->Stderr().find("Exception E"), std::string::npos) << "start-up failed";

  // A close request can only come from the compositor, and headless weston
  // has no way to send one: the session's end is what remains.
  ASSERT_EQ(kill(child->Pid(), SIGTERM), 0);
  auto status = child->WaitForExit(15s);
  ASSERT_TRUE(status.has_value()) << "the program did not end on SIGTERM";
  EXPECT_TRUE(*status == 0 || *status == -1 - SIGTERM) << *status;
}

}  // namespace
