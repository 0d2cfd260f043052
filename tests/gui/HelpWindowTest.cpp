// The help window: its text, its frame, and how it stacks against the main
// window, the program's modal dialogs and other applications.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "dialogs/HelpText.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/DrawnPixels.h"
#include "support/Modal.h"
#include "support/Program.h"

// Xlib last: its macros (None, Bool, ...) would clash with the program's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>

using namespace platform;
using namespace std::chrono_literals;
using testing_support::ProgramTest;

namespace {

// The X id exists only once the form's window is realized; before that GTK has no GDK window to
// ask. Code that walks all forms therefore checks gtk_widget_get_realized first.
unsigned long Xid(const Form& form) {
  return gdk_x11_window_get_xid(gtk_widget_get_window(GTK_WIDGET(WindowOf(form))));
}

// The managed windows, bottom to top, as the window manager stacks them.
std::vector<unsigned long> StackingOrder() {
  std::vector<unsigned long> windows;
  // Each call opens its own connection, so the list is read from the X server and owes nothing to
  // GDK's state. With no display the result is empty, and every lookup in it then fails.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return windows;
  Atom property = XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length counts 32-bit units, so at most 1024 windows are read. A property that does not
  // exist also returns Success, but with no data, hence the second test.
  if (XGetWindowProperty(display, DefaultRootWindow(display), property, 0, 1024, False, XA_WINDOW, &type, &format,
                         &count, &after, &data) == Success &&
      data) {
    // Xlib hands back format 32 items as an array of long, whatever their size on the wire. Window
    // is an unsigned long, so the cast steps through the ids correctly on 64-bit systems too.
    auto* ids = reinterpret_cast<Window*>(data);
    windows.assign(ids, ids + count);
  }
  if (data) XFree(data);
  XCloseDisplay(display);
  return windows;
}

// Counts from the bottom: with the order {A, B, C}, B gives 1. A window the list does not hold
// gives -1.
int StackIndex(unsigned long window) {
  auto order = StackingOrder();
  auto found = std::find(order.begin(), order.end(), window);
  return found == order.end() ? -1 : int(found - order.begin());
}

// True when `upper` is stacked directly or indirectly above `lower`.
bool StackedAbove(unsigned long upper, unsigned long lower) {
  int u = StackIndex(upper), l = StackIndex(lower);
  // A window missing from the list makes this false whichever way round it is asked, so a false
  // result does not prove that `lower` is on top.
  return u >= 0 && l >= 0 && u > l;
}

// The stacking order by window name, bottom to top, for failure messages.
std::string Describe() {
  std::string out;
  for (unsigned long w : StackingOrder()) {
    // The bare id stays as the name for windows that belong to no form, such as another
    // application's.
    std::string name = std::to_string(w);
    for (const auto& f : App().Forms())
      if (gtk_widget_get_realized(GTK_WIDGET(WindowOf(*f))) && Xid(*f) == w) name = f->Name();
    out += name + " ";
  }
  return out;
}

bool DirectlyAboveTheMainWindow(const Form& form) {
  int main = StackIndex(Xid(*WebMain));
  // Without the check on main, a main window missing from the list (-1) would match a form at the
  // very bottom (0 == -1 + 1).
  return main >= 0 && StackIndex(Xid(form)) == main + 1;
}

// This tells only that the state is set on the window, not where the window lies. The tests pair
// it with StackedAbove for that.
bool KeptAbove(const Form& form) {
  auto state = testing_support::x11::NetWmState(Xid(form));
  return std::find(state.begin(), state.end(), "_NET_WM_STATE_ABOVE") != state.end();
}

// A point of the screen, in root coordinates, at an offset inside a widget.
// The memo's text view: the one child of its scrolled frame.
GtkWidget* TextViewOf(const Memo& memo) { return gtk_bin_get_child(GTK_BIN(WidgetOf(memo))); }

// Converts the offset to the toplevel's coordinates, then adds that window's origin on the screen.
// For a widget in the top left corner of a window at (275, 132), the offset (16, 7) gives (291,
// 139). The toplevel must be realized.
void ScreenPoint(GtkWidget* widget, int dx, int dy, int& x, int& y) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int left = 0, top_edge = 0, wx = 0, wy = 0;
  gtk_widget_translate_coordinates(widget, top, dx, dy, &wx, &wy);
  gdk_window_get_origin(gtk_widget_get_window(top), &left, &top_edge);
  x = left + wx;
  y = top_edge + wy;
}

// A double click on the first word of the help text: it selects the word
// when the window takes input.
void DoubleClickFirstWord() {
  int x = 0, y = 0;
  // The text starts with two blanks, so the point lies a little way in from the left to land on
  // the word itself.
  ScreenPoint(TextViewOf(HelpBox->HelpMemo), 16, 7, x, y);
  // The clicks are real pointer input, so whatever blocks input to the window applies to them as
  // it would for a user. The pause lets the pointer arrive before the first click.
  testing_support::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "--repeat",
                            "2", "--delay", "80", "1"});
  // A fixed wait, not a condition: during a modal run the expected outcome is that nothing
  // changes, and there is no event to wait for.
  RunFor(400ms);
}

void ClickIntoTheMainWindow() {
  // The page area's right part, away from the help window.
  int x = 0, y = 0;
  GtkWidget* page = WidgetOf(WebMain->WebBrowser);
  // On a page 800 by 500 pixels this is the point (760, 250), before the conversion to the screen.
  ScreenPoint(page, gtk_widget_get_allocated_width(page) - 40, gtk_widget_get_allocated_height(page) / 2, x, y);
  testing_support::Xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.1", "click", "1"});
  RunFor(300ms);
}

// Only the remark file is prepared here. Each test starts the program itself, which lets
// HelpStackingTest put a window manager in place first.
class HelpWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("A remark\r\n");
  }
};

// The Contents command is not used: the box must hold its text from the program's start, before
// the window is first shown.
TEST_F(HelpWindowTest, TextBoxHoldsTheHelpTextLineForLine) {
  StartProgram();
  // The text's own bytes are checked in the unit tests; here, that the box
  // holds exactly those lines, blanks and all.
  std::vector<AnsiString> lines = HelpBox->HelpMemo.Lines();
  // Fatal, because the fixed indexes 0 and 12 below would run past the end of a shorter list.
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines, dialogs::HelpText());
  EXPECT_EQ(lines[0], "  \xC8\xF2\xE0\xEA, \xF3\xE2\xE0\xE6\xE0\xE5\xEC\xFB\xE5 \xE4\xE0\xEC\xFB \xE8 "
                      "\xE3\xEE\xF1\xEF\xEE\xE4\xE0, ");
  // A line of 25 blanks, not an empty one: trimming anywhere on the way into the box would show
  // here.
  EXPECT_EQ(lines[12], std::string(25, ' '));
}

TEST_F(HelpWindowTest, WindowAndTextBoxAsDesigned) {
  StartProgram();
  WebMain->Contents1.Click();
  ASSERT_TRUE(WaitFor([] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*HelpBox))); }));
  RunFor(200ms);
  EXPECT_EQ(HelpBox->Caption(), "Справка"_a);
  EXPECT_EQ(HelpBox->ClientBounds(), (Bounds{0, 0, 227, 279}));
  Bounds screen = HelpBox->ScreenBounds();
  EXPECT_EQ(screen.left, 275);
  EXPECT_EQ(screen.top, 132);
  EXPECT_FALSE(gtk_window_get_resizable(WindowOf(*HelpBox)));

  Memo& memo = HelpBox->HelpMemo;
  EXPECT_EQ(memo.ActualBounds(), (Bounds{0, 0, 227, 279})) << "the text box fills the window";
  {
    // A sunken edge (grey and white outside, dark grey and face colour
    // inside) round the hint colour, as the box draws them.
    testing_support::DrawnPixels drawn(WidgetOf(memo));
    const int right = drawn.Width() - 1, bottom = drawn.Height() - 1;
    // The edge is two pixels wide, so right and right - 1 belong to it, and right - 3 lies inside
    // the ground with one pixel to spare.
    const struct {
      int x, y;
      std::uint32_t colour;
      const char* part;
    } points[] = {
        {0, 0, 0x808080, "outer top-left"},         {right, bottom, 0xFFFFFF, "outer bottom-right"},
        {1, 1, 0x404040, "inner top-left"},         {right - 1, bottom - 1, 0xD4D0C8, "inner bottom-right"},
        {right - 3, bottom - 3, 0xFFFFE1, "ground"}, {right / 2, bottom - 3, 0xFFFFE1, "ground"},
    };
    for (const auto& point : points)
      EXPECT_EQ(drawn.At(point.x, point.y), point.colour) << point.part << " at " << point.x << ", " << point.y;
  }
  EXPECT_TRUE(memo.ReadOnly());
  EXPECT_TRUE(memo.WordWrap());
  GtkScrolledWindow* frame = GTK_SCROLLED_WINDOW(WidgetOf(memo));
  EXPECT_FALSE(gtk_widget_get_mapped(gtk_scrolled_window_get_vscrollbar(frame))) << "no scroll bars";
  EXPECT_FALSE(gtk_widget_get_mapped(gtk_scrolled_window_get_hscrollbar(frame))) << "no scroll bars";
  EXPECT_TRUE(memo.HasFocus()) << "the text box is first in the tab order";

  // The box wraps long lines at its width instead of widening the window.
  GtkTextView* view = GTK_TEXT_VIEW(TextViewOf(memo));
  GtkTextIter line;
  // Lines count from 0, so this is the second line of the text.
  gtk_text_buffer_get_iter_at_line(gtk_text_view_get_buffer(view), &line, 1);
  GdkRectangle first_row, after;
  gtk_text_view_get_iter_location(view, &line, &first_row);
  GtkTextIter end_of_line = line;
  gtk_text_iter_forward_to_line_end(&end_of_line);
  gtk_text_view_get_iter_location(view, &end_of_line, &after);
  // Unwrapped, the end of a long line would lie at the line's full width. Wrapped, its x is
  // measured along the last row and stays within the box's 227 pixels.
  EXPECT_LE(after.x, 227);
}

TEST_F(HelpWindowTest, TextCanBeSelectedAndCopiedButNotChanged) {
  StartProgram();
  WebMain->Contents1.Click();
  // Keys go to whatever holds the focus, so both conditions must hold before typing. Otherwise the
  // text would stay unchanged for the wrong reason.
  ASSERT_TRUE(WaitFor([] { return HelpBox->Active() && HelpBox->HelpMemo.HasFocus(); }));
  const AnsiString before = HelpBox->HelpMemo.Text();

  testing_support::Xdotool({"type", "--delay", "20", "typed"});
  // Cut and paste are tried as well as the editing keys, since they could change the text by
  // another route.
  testing_support::Xdotool({"key", "Return", "BackSpace", "Delete", "ctrl+x", "ctrl+v"});
  RunFor(300ms);
  EXPECT_EQ(HelpBox->HelpMemo.Text(), before) << "typing into the help text changed it";

  testing_support::Xdotool({"key", "ctrl+a", "ctrl+c"});
  RunFor(300ms);
  AnsiString all;
  // The separator goes before each line except the first, so none trails at the end. This relies
  // on the first line not being empty; otherwise its newline would be lost.
  for (const AnsiString& text : dialogs::HelpText()) all += (all.empty() ? "" : "\n") + text;
  EXPECT_EQ(HelpBox->HelpMemo.SelectedText(), all);
  // This runs the main loop until the text arrives, and gives null if none does. The copy is UTF-8
  // and belongs to the caller, hence the conversion and g_free.
  gchar* copied = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(Utf8ToAnsi(copied), all);
  g_free(copied);
}

TEST_F(HelpWindowTest, ClosingHidesAndContentsShowsTheSameWindowWhereItWas) {
  StartProgram();
  WebMain->Contents1.Click();
  ASSERT_TRUE(WaitFor([] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*HelpBox))); }));
  gtk_window_move(WindowOf(*HelpBox), 400, 300);
  // Moving a window is only a request to the X server, so the test waits for the new position
  // before going on.
  ASSERT_TRUE(WaitFor([] { return HelpBox->ScreenBounds().left == 400; }));
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(TextViewOf(HelpBox->HelpMemo)));
  GtkTextIter start, end;
  // Offsets count characters: 2 skips the leading blanks, and 6 ends the four-letter word expected
  // below.
  gtk_text_buffer_get_iter_at_offset(buffer, &start, 2);
  gtk_text_buffer_get_iter_at_offset(buffer, &end, 6);
  gtk_text_buffer_select_range(buffer, &start, &end);

  // GTK delivers the close request from its main loop, so nothing has happened until
  // ProcessMessages has run.
  gtk_window_close(WindowOf(*HelpBox));
  ProcessMessages();
  EXPECT_FALSE(HelpBox->Visible());
  EXPECT_FALSE(App().Terminated());

  WebMain->Contents1.Click();
  ASSERT_TRUE(WaitFor([] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*HelpBox))); }));
  RunFor(200ms);
  EXPECT_EQ(HelpBox->ScreenBounds().left, 400);
  EXPECT_EQ(HelpBox->ScreenBounds().top, 300);
  EXPECT_EQ(HelpBox->HelpMemo.SelectedText(), "Итак"_a) << "the selection survives hiding";
  // The index is the help form's place in the program's list of forms. A form inserted ahead of it
  // would shift this.
  EXPECT_EQ(App().Forms()[2].get(), HelpBox) << "the same window, not a new one";
}

// With a window manager: the stacking rules.
class HelpStackingTest : public HelpWindowTest {
 protected:
  // The window manager must run before the program does, so that it manages the program's windows
  // from their first appearance. It also maintains the property StackingOrder reads. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    HelpWindowTest::SetUp();
    window_manager_.emplace(folder_);
    ASSERT_TRUE(window_manager_->Running());
    StartProgram();
    ASSERT_TRUE(WaitFor([] { return WebMain->Active(); })) << "the main window did not become active";
    WebMain->Contents1.Click();
    // The mapped test comes first because KeptAbove needs a realized window. The state can arrive
    // later than the mapping, so both are polled together.
    ASSERT_TRUE(WaitFor([] { return gtk_widget_get_mapped(GTK_WIDGET(WindowOf(*HelpBox))) && KeptAbove(*HelpBox); }))
        << "the help window is not kept above the others";
  }

  // Optional, so that it can be built in SetUp, after the base fixture's. As a member of the
  // derived class it is destroyed before the inherited folder_ it was given.
  std::optional<testing_support::WindowManager> window_manager_;
};

TEST_F(HelpStackingTest, StaysAboveTheMainWindowWhileTheProgramIsActive) {
  EXPECT_TRUE(StackedAbove(Xid(*HelpBox), Xid(*WebMain)));
  ClickIntoTheMainWindow();
  ASSERT_TRUE(WaitFor([] { return WebMain->Active(); }));
  // A restack could follow the activation, so the order is checked only after it has had time to
  // happen.
  RunFor(300ms);
  EXPECT_TRUE(KeptAbove(*HelpBox));
  EXPECT_TRUE(StackedAbove(Xid(*HelpBox), Xid(*WebMain))) << "clicking into the browser covered the help window";

  // Contents again only brings the same window to the front.
  WebMain->Contents1.Click();
  ASSERT_TRUE(WaitFor([] { return HelpBox->Active(); }));
  EXPECT_TRUE(StackedAbove(Xid(*HelpBox), Xid(*WebMain)));
  // A second help window would raise this count.
  EXPECT_EQ(App().Forms().size(), 4u);
}

// An owned window, as the system's are: the program's one task-bar and
// pager entry is its main window's (icewm and fluxbox list a window that
// does not ask to be left out, owned or not).
TEST_F(HelpStackingTest, HasNoTaskBarEntryOfItsOwn) {
  auto state = testing_support::x11::NetWmState(Xid(*HelpBox));
  EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 1);
  EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_SKIP_PAGER"), 1);
  state = testing_support::x11::NetWmState(Xid(*WebMain));
  EXPECT_EQ(std::count(state.begin(), state.end(), "_NET_WM_STATE_SKIP_TASKBAR"), 0) << "the main window's entry";
}

TEST_F(HelpStackingTest, ModalDialogShowsAboveItAndItTakesNoInputMeanwhile) {
  // A fatal assertion inside the lambda leaves only the lambda, so the lines after the modal run
  // are still reached.
  bool ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [] {
    ASSERT_TRUE(WaitFor([] { return !KeptAbove(*HelpBox); })) << "the help window stayed topmost over a modal dialog";
    ASSERT_TRUE(WaitFor([] { return StackedAbove(Xid(*RepBox), Xid(*HelpBox)); }));
    // The expected order, bottom to top, is main window, help window, dialog: 0, 1, 2 if nothing
    // lies beneath.
    EXPECT_TRUE(DirectlyAboveTheMainWindow(*HelpBox)) << "not lowered to just above the main window: " << Describe();
    EXPECT_TRUE(HelpBox->Visible());

    DoubleClickFirstWord();
    EXPECT_EQ(HelpBox->HelpMemo.SelectedText(), "") << "the help window took a click during the modal run";
    ASSERT_TRUE(WaitFor([] { return RepBox->Active() && StackedAbove(Xid(*RepBox), Xid(*HelpBox)); }))
        << "a click on the help window put it over the modal dialog";
  });
  ASSERT_TRUE(ran);
  EXPECT_FALSE(RepBox->Visible());
  ASSERT_TRUE(WaitFor([] { return KeptAbove(*HelpBox); })) << "not topmost again after the dialog closed";
  EXPECT_TRUE(StackedAbove(Xid(*HelpBox), Xid(*WebMain)));
  // The same double click as during the modal run. That it selects the word now shows the earlier
  // empty selection came from blocked input and not from a point that missed the text.
  DoubleClickFirstWord();
  EXPECT_EQ(HelpBox->HelpMemo.SelectedText(), "Итак"_a) << "the help window takes input again";
}

TEST_F(HelpStackingTest, AnotherApplicationCanCoverItUntilTheProgramIsActiveAgain) {
  // The program's own ids are noted before the other application starts, so that any id outside
  // this list counts as foreign. Forms not yet realized have no id and are skipped.
  std::vector<unsigned long> ours;
  for (const auto& form : App().Forms())
    if (gtk_widget_get_realized(GTK_WIDGET(WindowOf(*form)))) ours.push_back(Xid(*form));
  testing_support::ChildProcess other({"xmessage", "-geometry", "+300+150", "another application"}, folder_);
  unsigned long foreign = 0;
  ASSERT_TRUE(WaitFor([&] {
    // The loop does not stop at the first match, so with several foreign windows the topmost one
    // is kept.
    for (unsigned long window : StackingOrder())
      if (std::find(ours.begin(), ours.end(), window) == ours.end()) foreign = window;
    return foreign != 0 && !WebMain->Active() && !HelpBox->Active();
  })) << "the other application's window did not appear and take the focus";
  ASSERT_TRUE(WaitFor([] { return !KeptAbove(*HelpBox); })) << "still topmost while another application is active";
  EXPECT_TRUE(WaitFor([&] { return StackedAbove(foreign, Xid(*HelpBox)); }))
      << "the other application's window cannot cover the help window: " << Describe();
  EXPECT_TRUE(DirectlyAboveTheMainWindow(*HelpBox)) << Describe();

  ClickIntoTheMainWindow();
  ASSERT_TRUE(WaitFor([] { return WebMain->Active(); }));
  ASSERT_TRUE(WaitFor([] { return KeptAbove(*HelpBox); })) << "not topmost again once the program is active";
  // The help window has to rise over the foreign window as well as the main one, and the
  // restacking may lag behind the state, so the order is polled.
  EXPECT_TRUE(WaitFor([&] {
    return StackedAbove(Xid(*HelpBox), foreign) && StackedAbove(Xid(*HelpBox), Xid(*WebMain));
  })) << Describe();
}

}  // namespace
