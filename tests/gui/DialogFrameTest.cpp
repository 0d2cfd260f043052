// The frames of the About box and the remark dialog as a real window manager
// (openbox) makes them: a close box only, read back from what the window
// manager allows and draws; and a minimise request on an open modal dialog
// never leaves the program without a window that takes input.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Modal.h"
#include "support/Program.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <X11/Xatom.h>
#include <gdk/gdkx.h>

using namespace platform;
namespace x11 = testing_support::x11;

namespace {

unsigned long Xid(const Form& form) {
  return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(WindowOf(form))));
}

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the icon the window carries for its frame shows nothing: none at
// all, or one whose every pixel is clear. (A window without one gets its
// owner's from openbox and KWin.) _NET_WM_ICON holds width, height and the
// ARGB pixels of each size in turn.
bool IconShowsNothing(unsigned long window) {
  Display* display = gdk_x11_get_default_xdisplay();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                         XA_CARDINAL, &type, &format, &count, &after, &data) != Success)
    return false;
  std::unique_ptr<unsigned char, int (*)(void*)> held(data, XFree);
  if (!data || format != 32) return true;
  const auto* items = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long item = 0; item + 2 <= count;) {
    unsigned long pixels = items[item] * items[item + 1];
    item += 2;
    for (unsigned long end = std::min(count, item + pixels); item < end; ++item)
      if (items[item] >> 24) return false;
  }
  return true;
}

struct Dialog {
  const char* name;
  std::function<Form&()> form;
  std::function<void()> open;
};

std::ostream& operator<<(std::ostream& out, const Dialog& d) { return out << d.name; }

const Dialog Dialogs[] = {
    {"AboutBox", []() -> Form& { return *AboutBox; }, [] { WebMain->About1.Click(); }},
    {"RepBox", []() -> Form& { return *RepBox; }, [] { WebMain->N2.Click(); }},
};

class DialogFrameTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<Dialog> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Первая\r\nВторая\r\nТретья\r\n");
    window_manager_.emplace(folder_);
    ASSERT_TRUE(window_manager_->Running());
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WebMain->Active(); })) << "the main window did not become active";
  }

  // Runs `inside` while the dialog is up and managed by the window manager.
  void WhileManaged(const std::function<void(unsigned long)>& inside) {
    Form& form = GetParam().form();
    EXPECT_TRUE(testing_support::WhileModal(form, GetParam().open, [&] {
      ASSERT_TRUE(WaitFor([&] { return form.Active() && x11::Managed(Xid(form)); }))
          << "the window manager did not frame and activate the dialog";
      inside(Xid(form));
    }));
  }

  std::optional<testing_support::WindowManager> window_manager_;
};

TEST_P(DialogFrameTest, WindowManagerAllowsCloseAndMoveOnly) {
  WhileManaged([](unsigned long window) {
    auto allowed = x11::AtomList(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_MOVE"));
    for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_FULLSCREEN"})
      EXPECT_FALSE(Has(allowed, refused)) << refused;
    // The frame hints the program set, for the window managers that read
    // them (icewm, fluxbox) rather than the window's type: move and close
    // only, a border and a title bar only.
    auto motif = x11::MotifHints(window);
    ASSERT_EQ(motif.size(), 5u) << "no Motif frame hints";
    EXPECT_EQ(motif[0] & 3, 3u) << "functions and decorations not both given";
    EXPECT_EQ(motif[1], unsigned(GDK_FUNC_MOVE | GDK_FUNC_CLOSE)) << "functions";
    EXPECT_EQ(motif[2], unsigned(GDK_DECOR_BORDER | GDK_DECOR_TITLE)) << "decorations";
    // A title bar above, thin borders on the other sides.
    auto frame = x11::FrameExtents(window);  // left, right, top, bottom
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_GT(frame[2], 10) << "no title bar";
    EXPECT_LE(frame[0], 4);
    EXPECT_LE(frame[1], 4);
    EXPECT_LE(frame[3], 4);
    // No task-bar entry, and no icon in the frame.
    EXPECT_TRUE(Has(x11::NetWmState(window), "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(IconShowsNothing(window));
  });
}

TEST_P(DialogFrameTest, ClickIntoItTakesTheFocusBackFromAnotherProgram) {
  WhileManaged([&](unsigned long window) {
    Form& form = GetParam().form();
    // A window of another program comes up and takes the focus.
    testing_support::ChildProcess other({"xmessage", "-geometry", "+900+100", "another program"}, folder_);
    ASSERT_TRUE(WaitFor([&] { return !form.Active() && x11::ActiveWindow() != 0 && x11::ActiveWindow() != window; }))
        << "the other program's window did not take the focus";
    // A click into the dialog, away from its controls.
    testing_support::Xdotool({"mousemove", "--window", std::to_string(window), "8", "8", "click", "1"});
    EXPECT_TRUE(WaitFor([&] { return form.Active() && x11::ActiveWindow() == window; }))
        << "the click left the focus with window " << x11::ActiveWindow();
  });
}

gboolean CountIconified(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  if ((event->changed_mask & GDK_WINDOW_STATE_ICONIFIED) && (event->new_window_state & GDK_WINDOW_STATE_ICONIFIED))
    ++*static_cast<int*>(data);
  return FALSE;
}

TEST_P(DialogFrameTest, MinimiseRequestLeavesAWindowThatTakesInput) {
  Form& form = GetParam().form();
  int iconified = 0;
  gulong watch_dialog = g_signal_connect(GTK_WIDGET(WindowOf(form)), "window-state-event", G_CALLBACK(CountIconified),
                                         &iconified);
  gulong watch_main = g_signal_connect(GTK_WIDGET(WindowOf(*WebMain)), "window-state-event", G_CALLBACK(CountIconified),
                                       &iconified);
  WhileManaged([&](unsigned long window) {
    auto restored = [&] {
      return x11::WmState(window) == 1 && x11::WmState(Xid(*WebMain)) == 1 && x11::ActiveWindow() == window;
    };
    // As a task bar or a key binding asks it of any window: first of the
    // dialog, which the window manager may refuse, then of the main window,
    // which it minimises together with the dialog it owns.
    for (unsigned long target : {window, Xid(*WebMain)}) {
      SCOPED_TRACE(target == window ? "minimise the dialog" : "minimise the main window");
      x11::Iconify(target);
      if (target == Xid(*WebMain)) {
        ASSERT_TRUE(WaitFor([&] { return iconified > 0; }, std::chrono::seconds(5)))
            << "the window manager did not minimise the main window";
      }
      RunFor(std::chrono::milliseconds(200));
      ASSERT_TRUE(WaitFor(restored, std::chrono::seconds(5)))
          << "left minimised: dialog " << x11::WmState(window) << ", main window " << x11::WmState(Xid(*WebMain));
      EXPECT_TRUE(form.Active());
      EXPECT_TRUE(form.Modal());
    }
    // And it takes input: Alt+F4 reaches its close box and ends the run. The
    // key goes to the window the window manager has focused, which can trail
    // its active-window property on a busy machine; so it is sent only while
    // the dialog has the focus, and again should that key have gone nowhere.
    bool closed = false;
    for (int attempt = 0; attempt < 5 && !closed; ++attempt) {
      ASSERT_TRUE(WaitFor([&] { return !form.Visible() || (form.Active() && x11::ActiveWindow() == window); },
                          std::chrono::seconds(10)))
          << "the dialog lost the focus";
      if (!form.Visible()) break;
      testing_support::Xdotool({"key", "alt+F4"});
      closed = static_cast<bool>(WaitFor([&] { return !form.Visible(); }, std::chrono::seconds(3)));
    }
    EXPECT_FALSE(form.Visible()) << "the dialog took no input";
  });
  g_signal_handler_disconnect(GTK_WIDGET(WindowOf(form)), watch_dialog);
  g_signal_handler_disconnect(GTK_WIDGET(WindowOf(*WebMain)), watch_main);
}

// The main window opens in the middle of the screen with its frame, as a
// screen-centred window of the system's does: the title bar counts.
class MainWindowFrameTest : public testing_support::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Первая\r\n");
    window_manager_.emplace(folder_);
    ASSERT_TRUE(window_manager_->Running());
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WebMain->Active() && x11::Managed(Xid(*WebMain)); }))
        << "the window manager did not frame and activate the main window";
  }
  std::optional<testing_support::WindowManager> window_manager_;
};

TEST_F(MainWindowFrameTest, FrameIsCentredOnTheScreen) {
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  GdkRectangle frame{};
  auto centred = [&] {
    gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(WindowOf(*WebMain))), &frame);
    return std::abs(frame.x + frame.width / 2 - (screen.x + screen.width / 2)) <= 1 &&
           std::abs(frame.y + frame.height / 2 - (screen.y + screen.height / 2)) <= 1;
  };
  EXPECT_TRUE(WaitFor(centred, std::chrono::seconds(3)))
      << "frame " << frame.width << "x" << frame.height << " at " << frame.x << "," << frame.y << " on a screen of "
      << screen.width << "x" << screen.height << " (title bar " << x11::FrameExtents(Xid(*WebMain))[2] << ")";
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogFrameTest, ::testing::ValuesIn(Dialogs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
