// The window rules under the window managers of the desktops people run, each
// the only window manager on the test's display: the About box and the remark
// dialog get a title bar and a close the user can work (a close request,
// Alt+F4); a message box shows its caption above the main window and takes
// the focus; the help window has no task-bar entry and goes below the modal
// dialogs; the main window's frame is centred on the screen. Everything is
// read back from what the window manager says and draws.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Modal.h"
#include "support/Program.h"
#include "support/Slow.h"

// Last: Xlib defines names (None) that the layer's headers use.
#include <gdk/gdkx.h>

using namespace platform;
using namespace std::chrono_literals;
namespace x11 = testing_support::x11;
using testing_support::OpenMessageBox;

namespace {

unsigned long Xid(GtkWindow* window) { return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(window))); }
unsigned long Xid(const Form& form) { return Xid(WindowOf(form)); }

bool Has(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

std::string Join(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : " ") + name;
  return out.empty() ? "(none)" : out;
}

int StackIndex(unsigned long window) {
  auto order = x11::StackingOrder();
  auto found = std::find(order.begin(), order.end(), window);
  return found == order.end() ? -1 : int(found - order.begin());
}

// Above in the window manager's list and on the screen alike.
bool StackedAbove(unsigned long upper, unsigned long lower) {
  int u = StackIndex(upper), l = StackIndex(lower);
  return u >= 0 && l >= 0 && u > l && x11::FrameAbove(upper, lower);
}

// A title bar drawn above the client: the frame has room above it, and the
// screen there shows letters on a bar, not the desktop's background (flat
// black on most of these, a gentle blue gradient under mutter).
int TitleBarContrast(unsigned long window) {
  auto extents = x11::FrameExtents(window);  // left, right, top, bottom
  auto frame = x11::FrameRectangle(window);  // left, top, width, height
  if (extents.size() != 4 || frame.size() != 4 || extents[2] <= 0) return 0;
  return x11::ContrastOnScreen(frame[0], frame[1], frame[2], int(extents[2]));
}
bool HasDrawnTitleBar(unsigned long window) { return TitleBarContrast(window) >= 96; }

// What the window manager has made of a window, for failure messages.
std::string Describe(unsigned long window) {
  std::ostringstream out;
  out << "frame extents";
  for (long e : x11::FrameExtents(window)) out << ' ' << e;
  out << "; title-bar contrast " << TitleBarContrast(window);
  out << "; allowed " << Join(x11::AtomList(window, "_NET_WM_ALLOWED_ACTIONS"));
  out << "; state " << Join(x11::NetWmState(window));
  out << "; stacking";
  for (unsigned long w : x11::StackingOrder()) out << ' ' << std::hex << w << std::dec;
  out << "; this " << std::hex << window << std::dec << ", active " << std::hex << x11::ActiveWindow() << std::dec;
  return out.str();
}

// The window manager has taken the window in and said what it allows there;
// it may leave it without a frame (and without frame extents).
bool TakenIn(unsigned long window) { return !x11::AtomList(window, "_NET_WM_ALLOWED_ACTIONS").empty(); }

// The Motif hints' functions and decorations this program uses.
constexpr unsigned long MotifMove = 4, MotifClose = 32;
constexpr unsigned long MotifBorder = 2, MotifTitle = 8;

// How the user closes a dialog.
enum class Closing { Request, AltF4 };

struct Dialog {
  const char* name;
  std::function<Form&()> form;
  std::function<void()> open;
};

const Dialog Dialogs[] = {
    {"the About box", []() -> Form& { return *AboutBox; }, [] { WebMain->About1.Click(); }},
    {"the remark dialog", []() -> Form& { return *RepBox; }, [] { WebMain->N2.Click(); }},
};

class WindowManagerRulesTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("A remark\r\nAnother\r\n");
    window_manager_.emplace(folder_, GetParam());
    ASSERT_TRUE(window_manager_->Running()) << GetParam() << " did not take the screen:\n"
                                            << window_manager_->Output();
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return x11::Managed(Xid(*WebMain)); }))
        << "the main window was not framed: " << Describe(Xid(*WebMain));
    // A window mapped while the window manager still sets itself up is
    // taken over without the focus (xfwm4 on a busy machine, now and then):
    // the user's click on it gives it.
    if (!WaitFor([] { return WebMain->Active(); }, std::chrono::seconds(5)))
      testing_support::ClickWithPointer(WebMain->StatusBar);
    ASSERT_TRUE(WaitFor([] { return WebMain->Active(); }))
        << "the main window was not activated: " << Describe(Xid(*WebMain));
  }

  void TearDown() override {
    if (HasFailure() && window_manager_) std::cerr << GetParam() << " said:\n" << window_manager_->Output();
    ProgramTest::TearDown();
  }

  // Sends Alt+F4 while `window` has the focus until the window goes: the key
  // reaches the window the window manager has focused, which can trail its
  // active-window property on a busy machine.
  static bool CloseWithAltF4(const Form& form, unsigned long window) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      if (!WaitFor([&] { return !form.Visible() || (form.Active() && x11::ActiveWindow() == window); }, 10s))
        return false;
      if (!form.Visible()) return true;
      testing_support::Xdotool({"key", "alt+F4"});
      if (WaitFor([&] { return !form.Visible(); }, 3s)) return true;
    }
    return !form.Visible();
  }

  std::optional<testing_support::WindowManager> window_manager_;
};

// Each case starts a window manager and the program under it.
SLOW_SUITE(WindowManagerRulesTest);

TEST_P(WindowManagerRulesTest, DialogsHaveATitleBarAndCloseAsTheUserClosesThem) {
  for (const Dialog& dialog : Dialogs) {
    for (Closing closing : {Closing::Request, Closing::AltF4}) {
      SCOPED_TRACE(std::string(dialog.name) + (closing == Closing::Request ? ", close request" : ", Alt+F4"));
      Form& form = dialog.form();
      bool closed_by_user = false;
      EXPECT_TRUE(testing_support::WhileModal(form, dialog.open, [&] {
        const unsigned long window = Xid(form);
        ASSERT_TRUE(WaitFor([&] { return form.Active() && TakenIn(window); }))
            << "not taken in and activated: " << Describe(window);
        EXPECT_TRUE(WaitFor([&] { return HasDrawnTitleBar(window); }, 5s)) << "no title bar: " << Describe(window);
        auto allowed = x11::AtomList(window, "_NET_WM_ALLOWED_ACTIONS");
        EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_CLOSE")) << Join(allowed);
        EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_MOVE")) << Join(allowed);
        for (const char* refused : {"_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT",
                                    "_NET_WM_ACTION_RESIZE"})
          EXPECT_FALSE(Has(allowed, refused)) << Join(allowed);
        // KWin offers a minimise box on every dialog window, whatever the
        // Motif hints say; for a modal one it does nothing (clicked: the
        // dialog and the main window stayed as they were). The others give
        // none.
        if (GetParam() != "kwin_x11") EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_MINIMIZE")) << Join(allowed);
        // What the program asks of the window managers that read the Motif
        // hints: move and close, a border and a title, nothing else.
        auto motif = x11::MotifHints(window);  // flags, functions, decorations, ...
        ASSERT_GE(motif.size(), 3u) << "no Motif hints";
        EXPECT_EQ(motif[0] & 3, 3u) << "functions and decorations both given";
        EXPECT_EQ(motif[1], MotifMove | MotifClose);
        EXPECT_EQ(motif[2], MotifBorder | MotifTitle);
        if (closing == Closing::Request) {
          x11::RequestClose(window);
          closed_by_user = WaitFor([&] { return !form.Visible(); }, 5s);
        } else {
          closed_by_user = CloseWithAltF4(form, window);
        }
        EXPECT_TRUE(closed_by_user) << "the window manager did not close it: " << Describe(window);
      }));
      EXPECT_FALSE(form.Visible());
      EXPECT_FALSE(form.Modal()) << "the modal run goes on";
      EXPECT_TRUE(WaitFor([] { return WebMain->Active(); }))
          << "the main window does not answer again: " << Describe(Xid(*WebMain));
    }
  }
}

// A click into a dialog gives it the focus back after another program took
// it, as a click into a window does on a desktop.
TEST_P(WindowManagerRulesTest, AClickIntoADialogTakesTheFocusBackFromAnotherProgram) {
  for (const Dialog& dialog : Dialogs) {
    SCOPED_TRACE(dialog.name);
    Form& form = dialog.form();
    EXPECT_TRUE(testing_support::WhileModal(form, dialog.open, [&] {
      const unsigned long window = Xid(form);
      ASSERT_TRUE(WaitFor([&] { return form.Active() && TakenIn(window); }))
          << "not taken in and activated: " << Describe(window);
      testing_support::ChildProcess other({"xmessage", "-geometry", "+1000+50", "another program"}, folder_);
      // Some window managers keep a new window of another program from the
      // focus: the user then clicks it first.
      if (!WaitFor([&] { return !form.Active() && x11::ActiveWindow() != window && x11::ActiveWindow() != 0; }, 3s))
        testing_support::Xdotool({"search", "--sync", "--name", "xmessage", "windowactivate"});
      ASSERT_TRUE(WaitFor([&] { return !form.Active() && x11::ActiveWindow() != window && x11::ActiveWindow() != 0; }))
          << "the other program's window did not take the focus: " << Describe(window);
      // A user's click comes a moment after the other window took the
      // focus. Under load marco, and kwin, named the new active window
      // before they had set up the click that gives a window the focus back,
      // and a click at once went to the dialog as to a focused window.
      platform::RunFor(std::chrono::milliseconds(300));
      // The dialog stays on the screen while the other program is the
      // active one, where the user can see it and click it.
      EXPECT_FALSE(Has(x11::NetWmState(window), "_NET_WM_STATE_HIDDEN"))
          << "hidden while another program is active: " << Describe(window);
      testing_support::Xdotool({"mousemove", "--window", std::to_string(window), "8", "8", "click", "1"});
      EXPECT_TRUE(WaitFor([&] { return form.Active() && x11::ActiveWindow() == window; }))
          << "the click left the focus with window " << x11::ActiveWindow() << ": " << Describe(window);
      x11::RequestClose(window);
      WaitFor([&] { return !form.Visible(); }, 5s);
    }));
  }
}

TEST_P(WindowManagerRulesTest, MessageBoxShowsItsCaptionAboveTheMainWindowWithTheFocus) {
  SetMessageBoxSeam(nullptr);  // the real boxes, not the recording ones
  bool checked = false;
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  // Looks again a moment later until the box is up, so as to run inside the
  // box's own modal run, which the click starts.
  std::function<void()> check = [&] {
    if (!OpenMessageBox() && std::chrono::steady_clock::now() < deadline) return Post(check, 20ms);
    // Whatever fails below, the box goes, so that its modal run ends.
    std::unique_ptr<void, void (*)(void*)> close(&checked, [](void*) {
      if (GtkWindow* open = OpenMessageBox()) gtk_dialog_response(GTK_DIALOG(open), GTK_RESPONSE_OK);
    });
    ASSERT_TRUE(WaitFor([] { return OpenMessageBox() && TakenIn(Xid(OpenMessageBox())); }))
        << "no message box the window manager took in";
    const unsigned long box = Xid(OpenMessageBox());
    EXPECT_STREQ(gtk_window_get_title(OpenMessageBox()), "Ошибка, блин!");
    EXPECT_TRUE(WaitFor([&] { return HasDrawnTitleBar(box); }, 5s)) << "no caption shown: " << Describe(box);
    EXPECT_TRUE(WaitFor([&] { return StackedAbove(box, Xid(*WebMain)); }, 5s))
        << "below the main window: " << Describe(box);
    EXPECT_TRUE(WaitFor([&] { return x11::ActiveWindow() == box && gtk_window_is_active(OpenMessageBox()); }, 5s))
        << "the box has not the focus: " << Describe(box);
    checked = true;
  };
  Post(check);
  // Nothing to go forward to: the browser control fails and the box shows.
  // Clicked as a user does, so that the window manager weighs the box against
  // the main window's last user time, as it does on a desktop.
  // The window manager may still be moving the main window into place (it
  // is centred once its frame is known), and a click then misses the button;
  // a click that reaches it runs the box's modal run before it returns.
  for (int attempt = 0; attempt < 5 && !checked && !OpenMessageBox(); ++attempt) {
    testing_support::ClickWithPointer(WebMain->DirButton);
    WaitFor([&] { return checked; }, 1s);
  }
  EXPECT_TRUE(WaitFor([&] { return checked; })) << "the box did not open, or its checks stopped early";
}

TEST_P(WindowManagerRulesTest, HelpWindowHasNoTaskBarEntryAndGoesBelowTheModalDialogs) {
  // Opened as a user opens it, with the pointer through the menu: icewm
  // keeps a help window a click opened in its on-top layer when asked to
  // take keep-above away, one opened from the code alone it does not.
  GtkWidget* help_menu = WidgetOf(WebMain->Help1);
  GtkWidget* contents = WidgetOf(WebMain->Contents1);
  for (int attempt = 0; attempt < 5 && !HelpBox->Visible(); ++attempt) {
    if (!gtk_widget_get_mapped(contents))
      testing_support::ClickWithPointer(help_menu, gtk_widget_get_allocated_width(help_menu) / 2,
                                        gtk_widget_get_allocated_height(help_menu) / 2);
    if (WaitFor([&] { return gtk_widget_get_mapped(contents); }, 2s))
      testing_support::ClickWithPointer(contents, gtk_widget_get_allocated_width(contents) / 2,
                                        gtk_widget_get_allocated_height(contents) / 2);
    WaitFor([] { return HelpBox->Visible(); }, 1s);
  }
  ASSERT_TRUE(WaitFor([] { return HelpBox->Visible() && x11::Managed(Xid(*HelpBox)); }))
      << "the help window was not framed";
  const unsigned long help = Xid(*HelpBox);
  EXPECT_TRUE(WaitFor([&] { return Has(x11::NetWmState(help), "_NET_WM_STATE_SKIP_TASKBAR"); }, 5s))
      << "a task-bar entry of its own: " << Describe(help);
  for (const Dialog& dialog : Dialogs) {
    SCOPED_TRACE(dialog.name);
    Form& form = dialog.form();
    EXPECT_TRUE(testing_support::WhileModal(form, dialog.open, [&] {
      EXPECT_TRUE(WaitFor([&] { return TakenIn(Xid(form)) && StackedAbove(Xid(form), help); }, 5s))
          << "the help window stays above it: " << Describe(Xid(form));
      // Kept above, it would come back over the dialog as soon as the window
      // manager restacks its layer (a click, a move of the main window).
      EXPECT_TRUE(WaitFor([&] { return !Has(x11::NetWmState(help), "_NET_WM_STATE_ABOVE"); }, 5s))
          << "the help window is still kept above: " << Describe(help);
    }));
    ASSERT_TRUE(WaitFor([] { return !AboutBox->Visible() && !RepBox->Visible(); }));
  }
}

TEST_P(WindowManagerRulesTest, MainWindowFrameIsCentredOnTheScreen) {
  Display* display = gdk_x11_get_default_xdisplay();
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const unsigned long main = Xid(*WebMain);
  // Twice the distance from the screen's centre, so as to stay in whole pixels.
  auto off_centre = [&] {
    auto frame = x11::FrameRectangle(main);
    if (frame.size() != 4) return std::pair{screen_width, screen_height};
    return std::pair{2 * frame[0] + frame[2] - screen_width, 2 * frame[1] + frame[3] - screen_height};
  };
  bool centred = WaitFor(
      [&] {
        auto [dx, dy] = off_centre();
        return std::abs(dx) <= 2 && std::abs(dy) <= 2;
      },
      5s);
  auto frame = x11::FrameRectangle(main);
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_TRUE(centred) << "the frame at " << frame[0] << ", " << frame[1] << ", " << frame[2] << " x " << frame[3]
                       << " on a screen of " << screen_width << " x " << screen_height << ": "
                       << Describe(main);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, WindowManagerRulesTest,
                         ::testing::ValuesIn(testing_support::WindowManagerNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
