// The keys the page answers while it has the keyboard focus, as the browser
// control answered them: F5 reloads, Ctrl+F finds, Ctrl+P prints, Ctrl+plus,
// Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom; Alt+Left, Alt+Right and the
// mouse's back and forward buttons go back and forward. While the address
// box has the focus they are the address box's.
#include <webkit2/webkit2.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/EventTrace.h"
#include "support/HistoryInput.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ClickWithPointer;
using testing_support::EvaluateInPage;
using testing_support::EventTrace;
using testing_support::ProgramTest;
using testing_support::Xdotool;

namespace {

// Three spellings of one word, and one Cyrillic word in two, well away from
// the middle of the page, where the tests click to give the page the focus.
const std::string Words =
    "<p style='font-size:24px'>Apple apple APPLE</p><p style='font-size:24px'>яблоко Яблоко</p>"
    "<div style='height:2000px'></div>"
    "<script>window.keys = []; addEventListener('keydown', e => {"
    " if (e.key != 'Control' && e.key != 'Shift') keys.push(e.key) })</script>";

class PageKeysTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    server_.AddHtml("/words", "Words", Words);
    WriteRemarkFile("remark\r\n");
  }
  void Start() {
    StartProgramAndSettle();
    LoadAndWait(server_.Url("/words"));
  }
  WebKitWebView* View() const { return WEBKIT_WEB_VIEW(WidgetOf(Main().WebBrowser)); }
  double Zoom() const { return webkit_web_view_get_zoom_level(View()); }
  // A real click in the middle of the page, which gives it the focus.
  void FocusPage() {
    ClickWithPointer(Main().WebBrowser);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_has_focus(GTK_WIDGET(View())) != FALSE; })) << "the page has no focus";
  }
  // Real keys through the X server, as xdotool names them.
  static void Press(std::vector<std::string> keys) {
    keys.insert(keys.begin(), "key");
    ASSERT_TRUE(Xdotool(keys));
    gdk_display_sync(gdk_display_get_default());
    ProcessMessages();
  }
  int Loads() const { return server_.RequestCount("/words"); }
};

// The shown find dialog of the process, or null.
GtkWidget* FindDialog() {
  using namespace testing_support;
  return GTK_WIDGET(Toplevel({.type = GTK_TYPE_DIALOG, .shown = Shown::Visible, .title = "Найти"}));
}

void CollectTexts(GtkWidget* widget, std::vector<std::string>& texts) {
  auto shown_label = [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_visible(w); };
  for (GtkWidget* label : testing_support::WidgetsUnder(widget, shown_label, {.internal_children = true}))
    texts.push_back(gtk_label_get_text(GTK_LABEL(label)));
}

// The first widget of this type in the dialog whose label reads `text`
// (any widget of the type when `text` is empty). The toolkit's own parts of
// the dialog (its button row) are searched too.
GtkWidget* FindWidget(GtkWidget* widget, GType type, const std::string& text = {}) {
  auto reads = [&](GtkWidget* w) {
    if (!G_TYPE_CHECK_INSTANCE_TYPE(w, type)) return false;
    std::vector<std::string> texts;
    CollectTexts(w, texts);
    return text.empty() || (!texts.empty() && texts[0] == text);
  };
  return testing_support::FirstWidgetUnder(widget, reads, {.internal_children = true});
}

std::string Selection(TWebBrowser& browser) { return EvaluateInPage(browser, "String(window.getSelection())"); }

TEST_F(PageKeysTest, F5ReloadsThePageWithTheSameEventsAndStatusTextsAsTheReloadCommand) {
  Start();
  FocusPage();
  EventTrace trace(Main());
  Main().ReloadButton.Click();
  ASSERT_TRUE(WaitFor([&] { return Loads() == 2 && trace.Count(testing_support::Event::DownloadComplete) > 0; }));
  std::vector<std::string> command_statuses = trace.Statuses();
  auto command_kinds = trace.Kinds();
  trace.Clear();

  FocusPage();
  Press({"F5"});
  ASSERT_TRUE(WaitFor([&] { return Loads() == 3 && trace.Count(testing_support::Event::DownloadComplete) > 0; }))
      << "F5 did not reload the page";
  EXPECT_EQ(trace.Kinds(), command_kinds);
  EXPECT_EQ(trace.Statuses(), command_statuses);
  EXPECT_EQ(StatusText(), "Выполнено");
  ASSERT_NE(trace.First(testing_support::Event::BeforeNavigate), nullptr);
  EXPECT_EQ(trace.First(testing_support::Event::BeforeNavigate)->url, server_.Url("/words"));
}

struct ZoomCase {
  const char* name;
  std::vector<std::string> keys;
  double zoom;
};
void PrintTo(const ZoomCase& c, std::ostream* out) { *out << c.name; }

const ZoomCase kZoomCases[] = {
    {"PlusStepsUp", {"ctrl+plus"}, 1.10},
    {"EqualsKeyIsPlusUnshifted", {"ctrl+equal", "ctrl+equal"}, 1.20},
    {"KeypadPlus", {"ctrl+KP_Add"}, 1.10},
    {"MinusStepsDown", {"ctrl+minus", "ctrl+minus"}, 0.80},
    {"ZeroResets", {"ctrl+plus", "ctrl+plus", "ctrl+plus", "ctrl+0"}, 1.00},
    {"StopsAtTheSmallest", std::vector<std::string>(9, "ctrl+minus"), 0.30},
    {"StopsAtTheLargest", std::vector<std::string>(12, "ctrl+plus"), 3.00},
};

class PageZoomKeysTest : public PageKeysTest, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(PageZoomKeysTest, KeysStepThePageZoom) {
  const ZoomCase& c = GetParam();
  Start();
  FocusPage();
  Press(c.keys);
  EXPECT_TRUE(WaitFor([&] { return std::abs(Zoom() - c.zoom) < 0.001; })) << "zoom " << Zoom();
  // The page itself was not told of the keys: it saw none and did not scroll.
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "keys.join(' ')"), "");
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "String(window.scrollY)"), "0");
}

INSTANTIATE_TEST_SUITE_P(Keys, PageZoomKeysTest, ::testing::ValuesIn(kZoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageKeysTest, ControlWheelZoomsAndTheZoomStaysForTheNextPage) {
  Start();
  FocusPage();
  // The pointer is over the page after the click.
  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return std::abs(Zoom() - 1.20) < 0.001; })) << "zoom " << Zoom();
  ASSERT_TRUE(Xdotool({"keydown", "ctrl", "click", "5", "keyup", "ctrl"}));
  EXPECT_TRUE(WaitFor([&] { return std::abs(Zoom() - 1.10) < 0.001; })) << "zoom " << Zoom();
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "String(window.scrollY)"), "0") << "Ctrl+wheel scrolled the page";
  // Without Ctrl the wheel scrolls as ever.
  ASSERT_TRUE(Xdotool({"click", "5"}));
  EXPECT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "String(window.scrollY > 0)") == "true"; }));
  EXPECT_NEAR(Zoom(), 1.10, 0.001);
  // The next page comes at the same zoom.
  server_.AddHtml("/other", "Other", "<p>other</p>");
  LoadAndWait(server_.Url("/other"));
  EXPECT_NEAR(Zoom(), 1.10, 0.001);
  // The page is laid out for the zoom: its CSS width is the view's width
  // divided by the level.
  int expected = static_cast<int>(gtk_widget_get_allocated_width(GTK_WIDGET(View())) / 1.10);
  int inner = std::stoi("0" + EvaluateInPage(Main().WebBrowser, "String(window.innerWidth)"));
  EXPECT_NEAR(inner, expected, 2);
}

// A touchpad's smooth scrolling, which the X server's wheel buttons never
// give: its fractions add up to whole steps, and away from the user zooms in.
struct SmoothScrollCase {
  const char* name;
  std::vector<double> deltas;  // delta_y of each event, with Ctrl held
  double zoom;
};
void PrintTo(const SmoothScrollCase& c, std::ostream* out) { *out << c.name; }

const SmoothScrollCase kSmoothScrollCases[] = {
    {"UpZoomsIn", {-1.0}, 1.10},
    {"DownZoomsOut", {1.0}, 0.90},
    {"HalvesAddUpToAStep", {-0.5, -0.5}, 1.10},
    {"AFractionIsNoStep", {-0.4}, 1.00},
    {"TwoStepsAtOnce", {-2.0}, 1.20},
};

class SmoothScrollZoomTest : public PageKeysTest, public ::testing::WithParamInterface<SmoothScrollCase> {};

TEST_P(SmoothScrollZoomTest, ControlAndSmoothScrollingZoomTheWayTheFingersGo) {
  const SmoothScrollCase& c = GetParam();
  Start();
  FocusPage();
  GtkWidget* view = GTK_WIDGET(View());
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(view));
  for (double delta : c.deltas) {
    GdkEvent* event = gdk_event_new(GDK_SCROLL);
    event->scroll.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(view)));
    event->scroll.send_event = TRUE;
    event->scroll.time = GDK_CURRENT_TIME;
    event->scroll.x = gtk_widget_get_allocated_width(view) / 2.0;
    event->scroll.y = gtk_widget_get_allocated_height(view) / 2.0;
    event->scroll.state = GDK_CONTROL_MASK;
    event->scroll.direction = GDK_SCROLL_SMOOTH;
    event->scroll.delta_y = delta;
    gdk_event_set_device(event, gdk_seat_get_pointer(seat));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  ProcessMessages();
  EXPECT_TRUE(WaitFor([&] { return std::abs(Zoom() - c.zoom) < 0.001; })) << "zoom " << Zoom();
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "String(window.scrollY)"), "0") << "Ctrl+scrolling scrolled the page";
}

INSTANTIATE_TEST_SUITE_P(Deltas, SmoothScrollZoomTest, ::testing::ValuesIn(kSmoothScrollCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageKeysTest, ControlPOpensOnePrintDialogPerPress) {
  Start();
  FocusPage();
  Press({"ctrl+p"});
  ASSERT_TRUE(WaitFor([&] { return print_dialog_.shown == 1; }));
  Press({"ctrl+p"});
  ASSERT_TRUE(WaitFor([&] { return print_dialog_.shown == 2; }));
}

// With a Latin and a Cyrillic layout and the Cyrillic one in use, Ctrl and
// the key that is F in the Latin layout is still Ctrl+F, as for the
// toolkit's own shortcuts.
TEST_F(PageKeysTest, ControlFWorksUnderTheCyrillicLayout) {
  testing_support::ChildProcess layout({"setxkbmap", "-layout", "us,ru"}, folder_);
  ASSERT_EQ(layout.WaitForExit(std::chrono::seconds(10)), 0) << layout.Stderr();
  testing_support::ScriptedFindDialog find;
  Start();
  FocusPage();
  // xdotool types a Cyrillic letter in the layout's group that holds it.
  Press({"ctrl+Cyrillic_a"});
  EXPECT_TRUE(WaitFor([&] { return find.shown == 1; })) << "Ctrl+А did not open the find dialog";
  EXPECT_EQ(EvaluateInPage(Main().WebBrowser, "keys.join(' ')"), "");
}

// The same keys typed while the address box has the focus belong to the
// address box: no dialog, no print, no zoom, no reload.
TEST_F(PageKeysTest, KeysInTheAddressBoxAreNotThePages) {
  Start();
  ClickWithPointer(Main().ComboBox);
  GtkWidget* box = WidgetOf(Main().ComboBox);
  ASSERT_TRUE(WaitFor([&] {
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(gtk_widget_get_toplevel(box)));
    return focus && gtk_widget_has_focus(focus) && (focus == box || gtk_widget_is_ancestor(focus, box));
  })) << "the address box has no focus";
  testing_support::ScriptedFindDialog find;
  Press({"ctrl+f", "ctrl+p", "ctrl+plus", "ctrl+minus", "F5", "x"});
  // The last key has reached the box, so the others have been handled.
  ASSERT_TRUE(WaitFor([&] {
    AnsiString text = Main().ComboBox.Text();
    return !text.empty() && text.back() == 'x';
  })) << AnsiToUtf8(Main().ComboBox.Text());
  EXPECT_EQ(find.shown, 0);
  EXPECT_EQ(print_dialog_.shown, 0);
  EXPECT_DOUBLE_EQ(Zoom(), 1.0);
  EvaluateInPage(Main().WebBrowser, "0");
  EXPECT_EQ(Loads(), 1);
}

// The finder as the dialog uses it: each row is one search on a fresh page.
// Back and Forward from the page: Alt+Left and Alt+Right, and the mouse's
// back and forward buttons (the X server's 8 and 9) over the page.
using testing_support::HistoryInput;

class PageHistoryTest : public PageKeysTest, public ::testing::WithParamInterface<HistoryInput> {
 protected:
  std::string Address() { return WideToUtf8(LocationURL(Main().WebBrowser)); }
  // The input, with the page focused and the pointer in its middle.
  void Give(const std::vector<std::string>& input) {
    FocusPage();
    Press(input);
  }
  static void Press(std::vector<std::string> words) {
    ASSERT_TRUE(Xdotool(words));
    gdk_display_sync(gdk_display_get_default());
    ProcessMessages();
  }
};

TEST_P(PageHistoryTest, GoesBackOrForwardAsTheToolbarDoes) {
  const HistoryInput& c = GetParam();
  server_.AddHtml("/second", "Second", "<p>second</p>");
  Start();
  LoadAndWait(server_.Url("/second"));
  if (c.forward) {
    Main().BackButton.Click();
    ASSERT_TRUE(WaitFor([&] { return Address() == server_.Url("/words") && !Busy(Main().WebBrowser); })) << Address();
  }
  std::string expected = server_.Url(c.forward ? "/second" : "/words");
  Give(c.words);
  ASSERT_TRUE(WaitFor([&] { return Address() == expected && !Busy(Main().WebBrowser); }))
      << "still at " << Address();
  EXPECT_EQ(StatusText(), "Выполнено");
  EXPECT_TRUE(boxes_.shown.empty());
}

// With nowhere to go, the command's own box, once per press, as from the
// toolbar; the page stays.
TEST_P(PageHistoryTest, WithNowhereToGoShowsTheCommandsBox) {
  const HistoryInput& c = GetParam();
  Start();
  // Back to the first page, the home page's.
  if (!c.forward) {
    Main().BackButton.Click();
    ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_can_go_back(View()) && !Busy(Main().WebBrowser); }));
  }
  std::string before = Address();
  Give(c.words);
  ASSERT_TRUE(WaitFor([&] { return !boxes_.shown.empty(); })) << "no box";
  platform::RunFor(std::chrono::milliseconds(200));
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Оп-па-чки!"_a);
  EXPECT_EQ(Address(), before);
}

INSTANTIATE_TEST_SUITE_P(Inputs, PageHistoryTest, ::testing::ValuesIn(testing_support::HistoryInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

struct FindCase {
  const char* name;
  std::u16string text;
  bool match_case;
  bool found;
  std::string selected;  // what the page has selected afterwards, when found
};
void PrintTo(const FindCase& c, std::ostream* out) { *out << c.name; }

const FindCase kFindCases[] = {
    {"AnyCase", u"apple", false, true, "Apple"},
    {"MatchCase", u"apple", true, true, "apple"},
    {"MatchCaseCapitals", u"APPLE", true, true, "APPLE"},
    {"MatchCaseMissing", u"aPPle", true, false, ""},
    {"CyrillicAnyCase", u"ЯБЛОКО", false, true, "яблоко"},
    {"CyrillicMatchCase", u"Яблоко", true, true, "Яблоко"},
    {"Missing", u"pear", false, false, ""},
    {"Empty", u"", false, false, ""},
};

class PageFindTest : public PageKeysTest, public ::testing::WithParamInterface<FindCase> {
 protected:
  // Searches as the dialog does and waits for the answer.
  std::optional<bool> Find(const FindRequest& request) {
    std::optional<bool> answer;
    find_.finder->FindNext(request, [&](bool found) { answer = found; });
    if (!WaitFor([&] { return answer.has_value(); })) return std::nullopt;
    return answer;
  }
  testing_support::ScriptedFindDialog find_;
};

TEST_P(PageFindTest, FindsAsAskedAndSelectsTheMatch) {
  const FindCase& c = GetParam();
  Start();
  FocusPage();
  Press({"ctrl+f"});
  ASSERT_TRUE(WaitFor([&] { return find_.shown == 1; })) << "Ctrl+F did not open the find dialog";
  std::optional<bool> found = Find({c.text, c.match_case, false});
  ASSERT_TRUE(found.has_value()) << "no answer";
  EXPECT_EQ(*found, c.found);
  if (c.found) {
    EXPECT_EQ(Selection(Main().WebBrowser), c.selected);
  }
}

INSTANTIATE_TEST_SUITE_P(Texts, PageFindTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PageFindTest, FindNextGoesOnInTheDirectionAskedAndRoundTheEnd) {
  Start();
  FocusPage();
  Press({"ctrl+f"});
  ASSERT_TRUE(WaitFor([&] { return find_.shown == 1; }));
  // The three spellings, marked apart by the word after each.
  auto selected_word = [&] {
    return EvaluateInPage(Main().WebBrowser,
                          "(() => { const r = window.getSelection().getRangeAt(0);"
                          " return r.startContainer.textContent.slice(r.startOffset, r.startOffset + 5) +"
                          " '@' + r.startOffset })()");
  };
  EXPECT_EQ(Find({u"apple", false, false}), true);
  EXPECT_EQ(selected_word(), "Apple@0");
  EXPECT_EQ(Find({u"apple", false, false}), true);
  EXPECT_EQ(selected_word(), "apple@6");
  EXPECT_EQ(Find({u"apple", false, false}), true);
  EXPECT_EQ(selected_word(), "APPLE@12");
  // Past the last one the search starts over from the top.
  EXPECT_EQ(Find({u"apple", false, false}), true);
  EXPECT_EQ(selected_word(), "Apple@0");
  // Upwards from the first, round the top to the last.
  EXPECT_EQ(Find({u"apple", false, true}), true);
  EXPECT_EQ(selected_word(), "APPLE@12");
  EXPECT_EQ(Find({u"apple", false, true}), true);
  EXPECT_EQ(selected_word(), "apple@6");
}

// The real dialog, driven by keys and clicks, over the real main window
// under a window manager.
class FindDialogTest : public PageKeysTest {
 protected:
  void SetUp() override {
    PageKeysTest::SetUp();
    manager_.emplace(folder_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
  }
  void TearDown() override {
    PageKeysTest::TearDown();
    manager_.reset();
  }
  // The dialog's line that says how the search went.
  static bool Says(GtkWidget* dialog, const std::string& text) {
    std::vector<std::string> texts;
    CollectTexts(dialog, texts);
    for (const std::string& t : texts)
      if (t == text) return true;
    return false;
  }
  std::optional<testing_support::WindowManager> manager_;
};

TEST_F(FindDialogTest, ControlFOpensARussianFindDialogThatFindsAndSaysWhenNot) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Main().Active(); })) << "the main window did not become active";
  FocusPage();
  Press({"ctrl+f"});
  GtkWidget* dialog = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (dialog = FindDialog()) != nullptr && gtk_window_is_active(GTK_WINDOW(dialog)); }))
      << "no active find dialog";
  // Over the main window, and not modal: the page can still be used.
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(View()))));
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  std::vector<std::string> texts;
  CollectTexts(dialog, texts);
  std::set<std::string> shown(texts.begin(), texts.end());
  for (const char* text : {"Что:", "С учётом регистра", "Направление", "Вверх", "Вниз", "Найти далее", "Отмена"})
    EXPECT_TRUE(shown.count(text)) << "the dialog does not show «" << text << "»";
  GtkWidget* entry = FindWidget(dialog, GTK_TYPE_ENTRY);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(dialog)), entry) << "the text box has no focus";

  ASSERT_TRUE(Xdotool({"type", "--delay", "20", "apple"}));
  ASSERT_TRUE(WaitFor([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))) == "apple"; }));
  Press({"Return"});
  EXPECT_TRUE(WaitFor([&] { return Selection(Main().WebBrowser) == "Apple"; })) << Selection(Main().WebBrowser);
  // Match case, ticked with a real click: the next match is the lower-case one.
  GtkWidget* match_case = FindWidget(dialog, GTK_TYPE_CHECK_BUTTON, "С учётом регистра");
  ASSERT_NE(match_case, nullptr);
  ClickWithPointer(match_case, gtk_widget_get_allocated_width(match_case) / 2,
                   gtk_widget_get_allocated_height(match_case) / 2);
  ASSERT_TRUE(WaitFor([&] { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(match_case)) != FALSE; }));
  GtkWidget* next = FindWidget(dialog, GTK_TYPE_BUTTON, "Найти далее");
  ASSERT_NE(next, nullptr);
  ClickWithPointer(next, gtk_widget_get_allocated_width(next) / 2, gtk_widget_get_allocated_height(next) / 2);
  EXPECT_TRUE(WaitFor([&] { return Selection(Main().WebBrowser) == "apple"; })) << Selection(Main().WebBrowser);

  // A text that is nowhere on the page: the dialog says so.
  gtk_widget_grab_focus(entry);
  Press({"ctrl+a"});
  ASSERT_TRUE(Xdotool({"type", "--delay", "20", "pear"}));
  ASSERT_TRUE(WaitFor([&] { return std::string(gtk_entry_get_text(GTK_ENTRY(entry))) == "pear"; }));
  Press({"Return"});
  EXPECT_TRUE(WaitFor([&] { return Says(dialog, "Не удаётся найти «pear»."); })) << "no «not found»";

  // Escape closes it; Ctrl+F in the page brings it back with its text.
  Press({"Escape"});
  ASSERT_TRUE(WaitFor([&] { return FindDialog() == nullptr; })) << "Escape did not close the dialog";
  FocusPage();
  Press({"ctrl+f"});
  ASSERT_TRUE(WaitFor([&] { return FindDialog() == dialog; }));
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(entry)), "pear");
  EXPECT_FALSE(Says(dialog, "Не удаётся найти «pear»."));
}

}  // namespace
