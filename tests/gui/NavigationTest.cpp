// The navigation commands driven as a user drives them: typed addresses and
// keys in the address box, toolbar buttons and menu items, against the real
// engine and pages served on 127.0.0.1.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/EventTrace.h"
#include "support/Program.h"

using namespace platform;
using namespace testing_support;

namespace {

using namespace std::chrono_literals;

// Emitting the signal on the GTK widget runs the connected handlers before the call returns. Tests
// can therefore check the immediate effects, such as a playing animation, on the next line and
// wait for the load afterwards.
void Press(FlatButton& button) { gtk_button_clicked(GTK_BUTTON(WidgetOf(button))); }
void Pick(MenuItem& item) { gtk_menu_item_activate(GTK_MENU_ITEM(WidgetOf(item))); }

// The fixture pairs a local server with an event trace. A test acts on the main window, waits
// until the trace holds the expected number of download-completes, then compares the recorded
// events with the box, status line, history and animation. Tests that repeat an action usually
// clear the trace first, so that WaitForCompletes(1) means the new load and not an earlier one.
class NavigationTest : public TracedProgramTest {
 protected:
  // The pages are registered before tracing starts, so the trace begins empty for the test body.
  // The Stop test relies on /slow still being on its way when Stop is pressed.
  void SetUp() override {
    TracedProgramTest::SetUp();
    server_.AddHtml("/alpha", "Alpha", "<p>first page</p>");
    server_.AddHtml("/beta", "Beta", "<p>second page</p>");
    server_.AddHtml("/gamma", "Gamma", "<p>third page</p>");
    server_.AddHtml("/slow", "Slow", "<p>late page</p>", 3000);
    StartTracing();
  }

  // Text read or written through these two helpers crosses the program's code page, so characters
  // outside it do not survive. The last test uses names of that kind and therefore works on the
  // GtkEntry directly.
  std::string BoxText() const { return AnsiToUtf8(Main().ComboBox.Text()); }
  void SetBoxText(const std::string& utf8) { Main().ComboBox.SetText(Utf8ToAnsi(utf8)); }
  std::string ShownAddress() const { return WideToUtf8(LocationURL(Main().WebBrowser)); }
  // Loads a page through the address box, as typed and entered.
  void Visit(const std::string& url) {
    // The count is taken before the key is sent, so Visit also works on a trace that was not
    // cleared: after one finished load it waits for the second complete. A failed assertion inside
    // returns from Visit alone, and the calling test goes on.
    int completes = trace_->Count(Event::DownloadComplete);
    SetBoxText(url);
    TypeKey(EntryOf(Main().ComboBox), GDK_KEY_Return);
    ASSERT_TRUE(WaitForCompletes(completes + 1)) << url;
  }
};

// Runs the same load once per Enter key and follows it from the key press to the shown title. The
// key must be swallowed by the program's handler, the animation must run from the key press to the
// complete, and the history must grow by one entry at its front.
TEST_F(NavigationTest, TypedAddressAndEnterLoadsThePageThroughTheThreeStatusTexts) {
  // Both Enter keys of the keyboard count.
  for (guint enter : {GDK_KEY_Return, GDK_KEY_KP_Enter}) {
    SCOPED_TRACE(gdk_keyval_name(enter));
    trace_->Clear();
    int activations = 0;
    // GtkEntry emits "activate" when Enter gets through to it, so a count of zero shows that the
    // program consumed the key. The counter belongs to this loop pass, which is why the handler is
    // disconnected before the pass ends.
    gulong handler = g_signal_connect(EntryOf(Main().ComboBox), "activate",
                                      G_CALLBACK(+[](GtkEntry*, gpointer count) { ++*static_cast<int*>(count); }),
                                      &activations);
    std::vector<std::string> history = History();
    std::string url = server_.Url("/alpha");
    SetBoxText(url);
    TypeKey(EntryOf(Main().ComboBox), enter);
    g_signal_handler_disconnect(EntryOf(Main().ComboBox), handler);
    EXPECT_EQ(activations, 0) << "Enter went on into the box";
    // This has to be checked before the wait, because the completed download stops the animation
    // again, as the later check shows.
    EXPECT_TRUE(Main().Animate1.Playing());
    ASSERT_TRUE(WaitForCompletes(1));

    EXPECT_EQ(trace_->Statuses(), (std::vector<std::string>{Connecting(url), Connected, Done}));
    EXPECT_EQ(trace_->events[0].url, url);
    // The entry is the name the control gave at download-begin: the title if
    // it was known by then, else the address.
    const Event* begin = trace_->First(Event::DownloadBegin);
    ASSERT_NE(begin, nullptr);
    EXPECT_TRUE(begin->name == url || begin->name == "Alpha") << begin->name;
    // The expected list is the old one with the new name in front. Comparing whole lists also
    // catches a second entry, a lost one or one added at the end.
    history.insert(history.begin(), begin->name);
    EXPECT_EQ(History(), history);
    EXPECT_FALSE(Main().Animate1.Playing());
    EXPECT_EQ(Main().Animate1.ShownFrame(), 1);
    EXPECT_EQ(BoxText(), url);
    EXPECT_EQ(ShownAddress(), url);
    EXPECT_TRUE(WaitFor([&] { return ShownTitle() == "Alpha"; }));
  }
  // One request for each Enter key: entering the address that is already shown must fetch the page
  // again.
  EXPECT_EQ(server_.RequestCount("/alpha"), 2);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(NavigationTest, EnterWithAnEmptyBoxDoesNothingAndIsSwallowed) {
  int activations = 0;
  g_signal_connect(EntryOf(Main().ComboBox), "activate",
                   G_CALLBACK(+[](GtkEntry*, gpointer count) { ++*static_cast<int*>(count); }), &activations);
  std::vector<int> keys_after;
  // The program's handler is copied out before the wrapper replaces it, so the wrapper can call it
  // and then see what it left in the key. A key set to 0 is a swallowed one.
  auto handler = Main().ComboBox.OnKeyPress;
  Main().ComboBox.OnKeyPress = [&](Object& sender, char& key) {
    handler(sender, key);
    keys_after.push_back(key);
  };
  std::vector<std::string> history = History();
  std::string status = StatusText();
  std::size_t requests = server_.Requests().size();

  SetBoxText("");
  TypeKey(EntryOf(Main().ComboBox), GDK_KEY_Return);
  // Nothing is expected to happen, so there is no event to wait for. The message loop runs for a
  // while instead, giving an unwanted navigation time to show up in the trace or at the server.
  RunFor(500ms);

  // One element with the value 0 says two things: the handler ran exactly once for the key press,
  // and it swallowed the key.
  EXPECT_EQ(keys_after, std::vector<int>{0});
  EXPECT_EQ(activations, 0);
  EXPECT_TRUE(trace_->events.empty()) << "a navigation started";
  EXPECT_FALSE(Main().Animate1.Playing());
  EXPECT_EQ(StatusText(), status);
  EXPECT_EQ(History(), history);
  EXPECT_EQ(server_.Requests().size(), requests);
}

TEST_F(NavigationTest, KeysOtherThanEnterReachTheBoxUnchangedAndStartNothing) {
  struct Case {
    const char* what;
    guint keyval;
    GdkModifierType state;
    int code;            // the character the handler is given
    std::string typed;   // what the box gains
  };
  const Case cases[] = {
      {"letter", GDK_KEY_a, GdkModifierType(0), 'a', "a"},
      {"blank", GDK_KEY_space, GdkModifierType(0), ' ', " "},
      {"Cyrillic letter", GDK_KEY_Cyrillic_ya, GdkModifierType(0), static_cast<char>(0xFF), "я"},
      {"line feed (Ctrl+J)", GDK_KEY_j, GDK_CONTROL_MASK, '\n', ""},
      {"Escape", GDK_KEY_Escape, GdkModifierType(0), 27, ""},
  };
  std::vector<std::pair<int, int>> keys;  // given, left by the handler
  auto handler = Main().ComboBox.OnKeyPress;
  Main().ComboBox.OnKeyPress = [&](Object& sender, char& key) {
    // The key is passed by reference and the handler may change it, so the given value is saved
    // first.
    char given = key;
    handler(sender, key);
    keys.push_back({given, key});
  };
  std::size_t requests = server_.Requests().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    keys.clear();
    std::string url = server_.Url("/alpha");
    // Focus comes first because GTK may select an entry's whole text when it gains focus, and a
    // typed letter would then replace the address. Setting the text afterwards and moving the
    // cursor to the end (-1) makes the letter append, so "a" gives the address followed by "a".
    gtk_widget_grab_focus(EntryOf(Main().ComboBox));
    SetBoxText(url);
    gtk_editable_set_position(GTK_EDITABLE(EntryOf(Main().ComboBox)), -1);
    TypeKey(EntryOf(Main().ComboBox), c.keyval, c.state);
    ASSERT_EQ(keys.size(), 1u);
    // Both sides are narrowed to char before comparing. The code 0xFF for "я" becomes -1 in an int
    // where char is signed, and 255 where it is not, so comparing against a plain 0xFF would
    // depend on the platform.
    EXPECT_EQ(static_cast<char>(keys[0].first), static_cast<char>(c.code));
    EXPECT_EQ(keys[0].second, keys[0].first) << "the handler changed the key";
    EXPECT_EQ(BoxText(), url + c.typed);
  }
  // The trace is not cleared between the cases, so this one wait covers them all.
  RunFor(500ms);
  EXPECT_TRUE(trace_->events.empty()) << "a key other than Enter started a navigation";
  EXPECT_FALSE(Main().Animate1.Playing());
  EXPECT_EQ(server_.Requests().size(), requests);
}

// Go differs from Enter here: with an empty box Enter does nothing at all, while Go starts the
// animation although no load follows that would stop it.
TEST_F(NavigationTest, GoWithAnEmptyBoxOnlyStartsTheAnimation) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Go button", [&] { Press(Main().GoButton); }},
      {"Go menu item", [&] { Pick(Main().Start1); }},
  };
  std::size_t requests = server_.Requests().size();
  std::string status = StatusText();
  for (const auto& [what, go] : ways) {
    SCOPED_TRACE(what);
    // The first way leaves the animation playing. Without this stop, the second way would pass
    // even if its menu item did nothing.
    Main().Animate1.Stop();
    SetBoxText("");
    go();
    EXPECT_TRUE(Main().Animate1.Playing());
    RunFor(500ms);
    EXPECT_TRUE(Main().Animate1.Playing()) << "nothing should have stopped it";
    EXPECT_TRUE(trace_->events.empty());
    EXPECT_EQ(StatusText(), status);
  }
  EXPECT_EQ(server_.Requests().size(), requests);
}

TEST_F(NavigationTest, GoHandsTheBoxTextOverUntrimmed) {
  // Blanks are not empty: they go to the control as typed, and the control
  // takes a bare text as a host name.
  SetBoxText("   ");
  Press(Main().GoButton);
  EXPECT_TRUE(Main().Animate1.Playing());
  ASSERT_TRUE(WaitForCompletes(1));
  const Event* before = trace_->First(Event::BeforeNavigate);
  ASSERT_NE(before, nullptr);
  // The three blanks survive behind the added scheme. A trimmed text would have been empty, and Go
  // with an empty box starts no navigation.
  EXPECT_EQ(before->url, "http://   ");
  EXPECT_EQ(before->status, Connecting("http://   "));
  EXPECT_EQ(BoxText(), "   ");

  // So is an address typed without its scheme.
  trace_->Clear();
  std::string url = server_.Url("/beta");
  SetBoxText(url.substr(std::string("http://").size()));
  Pick(Main().Start1);
  ASSERT_TRUE(WaitForCompletes(1));
  ASSERT_NE(trace_->First(Event::BeforeNavigate), nullptr);
  EXPECT_EQ(trace_->First(Event::BeforeNavigate)->url, url);
  EXPECT_EQ(ShownAddress(), url);
}

TEST_F(NavigationTest, HomeLoadsTheHomePageAndLeavesTheBoxText) {
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Home button", [&] { Press(Main().HomeButton); }},
      {"Home menu item", [&] { Pick(Main().Home1); }},
  };
  for (const auto& [what, home] : ways) {
    SCOPED_TRACE(what);
    trace_->Clear();
    SetBoxText("typed, not entered");
    home();
    EXPECT_TRUE(Main().Animate1.Playing());
    ASSERT_TRUE(WaitForCompletes(1));
    const Event* before = trace_->First(Event::BeforeNavigate);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->url, settings::HomePageAddress);
    EXPECT_EQ(before->status, Connecting(settings::HomePageAddress));
    // Checks the box text recorded with every event and not just the final one, so a box that was
    // overwritten during the load and restored later would still fail.
    for (const Event& event : trace_->events) EXPECT_EQ(event.box_after, "typed, not entered");
    EXPECT_EQ(BoxText(), "typed, not entered");
    EXPECT_EQ(StatusText(), Done);
    EXPECT_FALSE(Main().Animate1.Playing());
  }
}

TEST_F(NavigationTest, OpenPutsTheFullPathInTheBoxBeforeThePageLoads) {
  std::filesystem::path file = folder_ / "local page.html";
  std::ofstream(file) << "<!DOCTYPE html><html><head><title>Local</title></head><body>on disk</body></html>";
  // The address is put together by hand, with the blank of "local page.html" written as %20. The
  // folder's path goes in unescaped, so it must not contain characters that a file address has to
  // encode.
  std::string uri = "file://" + folder_.string() + "/local%20page.html";
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Open button", [&] { Press(Main().OpenButton); }},
      {"Open menu item", [&] { Pick(Main().Open1); }},
  };
  // The box's text at the moment the control is asked for the file: the
  // engine names the pending address at once, inside the Navigate call,
  // before any policy decision or load event reaches the program.
  struct Moment {
    std::string uri;
    // The signal callback is a plain C function pointer and cannot capture the fixture. Whatever
    // it needs, including the way to read the box, travels through this struct.
    std::function<std::string()> box_text;
    // The address notification may come more than once for the same file, so the texts are
    // collected in order. The first one decides whether the box was set before the control was
    // asked to load.
    std::vector<std::string> box_at_call;
  } moment{uri, [this] { return BoxText(); }, {}};
  gulong watch = g_signal_connect(
      WidgetOf(Main().WebBrowser), "notify::uri", G_CALLBACK(+[](GObject* view, GParamSpec*, gpointer data) {
        auto* m = static_cast<Moment*>(data);
        const char* now = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view));
        if (now && now == m->uri) m->box_at_call.push_back(m->box_text());
      }),
      &moment);
  // Used as a scope guard: its deleter disconnects the watcher when the test ends, also when an
  // ASSERT returns early. It is declared after moment and so destroyed before it, which means the
  // callback cannot run on a dead struct.
  std::unique_ptr<void, std::function<void(void*)>> disconnect(
      WidgetOf(Main().WebBrowser), [watch](void* view) { g_signal_handler_disconnect(view, watch); });
  int shown = 0;
  for (const auto& [what, open] : ways) {
    SCOPED_TRACE(what);
    trace_->Clear();
    // Start from another page, so that the view's address changes to the file's.
    Visit(server_.Url("/alpha"));
    // Drops the events of the visit to /alpha. Its download-complete would otherwise satisfy
    // WaitForCompletes(1) before the file has loaded, and its first event would be taken for the
    // file's.
    trace_->Clear();
    // On the second way this still holds the texts of the first, whose front element would hide a
    // box that was set too late.
    moment.box_at_call.clear();
    open_dialog_.answer = Utf8ToWide(file.string());
    open();
    ASSERT_FALSE(moment.box_at_call.empty()) << "the view never named the file";
    EXPECT_EQ(moment.box_at_call.front(), file.string()) << "the box was set only after Navigate";
    EXPECT_EQ(open_dialog_.shown, ++shown);
    EXPECT_EQ(AnsiToUtf8(open_dialog_.last_filter), "HTML файлы (*.htm;*.html)|*.htm;*.html|Все файлы (*.*)|*.*");
    EXPECT_EQ(open_dialog_.last_filter_index, 1);
    EXPECT_EQ(BoxText(), file.string());
    EXPECT_TRUE(Main().Animate1.Playing());
    ASSERT_TRUE(WaitForCompletes(1));
    ASSERT_FALSE(trace_->events.empty());
    EXPECT_EQ(trace_->events.front().kind, Event::BeforeNavigate);
    EXPECT_EQ(trace_->events.front().url, uri);
    EXPECT_EQ(trace_->events.front().box_after, file.string()) << "the box was set only after the load began";
    EXPECT_EQ(ShownAddress(), uri);
    EXPECT_TRUE(WaitFor([&] { return ShownTitle() == "Local"; }));
    EXPECT_EQ(BoxText(), file.string());
  }
}

TEST_F(NavigationTest, OpenCancelledChangesNothing) {
  Visit(server_.Url("/alpha"));
  trace_->Clear();
  SetBoxText("typed text");
  std::vector<std::string> history = History();
  std::string status = StatusText();
  std::size_t requests = server_.Requests().size();
  // An empty answer stands for a dialog closed without a choice.
  open_dialog_.answer.reset();

  Press(Main().OpenButton);
  RunFor(500ms);

  EXPECT_EQ(open_dialog_.shown, 1);
  EXPECT_EQ(BoxText(), "typed text");
  EXPECT_FALSE(Main().Animate1.Playing());
  EXPECT_EQ(StatusText(), status);
  EXPECT_EQ(ShownAddress(), server_.Url("/alpha"));
  EXPECT_TRUE(trace_->events.empty());
  EXPECT_EQ(History(), history);
  EXPECT_EQ(server_.Requests().size(), requests);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(NavigationTest, ChoosingAHistoryEntryGoesToItsText) {
  std::string alpha = server_.Url("/alpha"), beta = server_.Url("/beta");
  Visit(alpha);
  Visit(beta);
  Visit(server_.Url("/gamma"));
  std::vector<std::string> history = History();
  // Three visits plus at least one older entry. The fourth is needed further down: after two more
  // loads the list has at least six entries, so History()[5] exists.
  ASSERT_GE(history.size(), 4u);
  // An entry may hold the page's title instead of its address. The rest of the test navigates by
  // entry text, so it can go on only if these two entries are addresses.
  ASSERT_EQ(history[1], beta) << "the control named the page otherwise";
  ASSERT_EQ(history[2], alpha);

  // By mouse: the box takes the entry's text, then the page loads.
  trace_->Clear();
  SetBoxText("something typed");
  Main().ComboBox.Choose(1);
  EXPECT_EQ(BoxText(), beta);
  EXPECT_TRUE(Main().Animate1.Playing());
  ASSERT_TRUE(WaitForCompletes(1));
  ASSERT_FALSE(trace_->events.empty());
  EXPECT_EQ(trace_->events.front().url, beta);
  EXPECT_EQ(trace_->events.front().box_after, beta);
  EXPECT_EQ(ShownAddress(), beta);
  EXPECT_EQ(History().size(), history.size() + 1) << "a choice must run once";

  // By arrow key in the box: each move is a choice, and goes to its entry.
  auto choose_by_key = [&](guint key, const std::string& expected) {
    trace_->Clear();
    TypeKey(EntryOf(Main().ComboBox), key);
    EXPECT_EQ(BoxText(), expected);
    ASSERT_TRUE(WaitForCompletes(1));
    ASSERT_FALSE(trace_->events.empty());
    EXPECT_EQ(trace_->events.front().url, expected);
    EXPECT_EQ(ShownAddress(), expected);
    EXPECT_EQ(BoxText(), expected);
  };
  // Down chooses the entry below the chosen one, which has moved down with
  // the new entry above it.
  choose_by_key(GDK_KEY_Down, alpha);
  EXPECT_EQ(History().size(), history.size() + 2);

  // Up chooses the entry above the chosen one: the earlier visit to beta,
  // again one further down for the entry the last load added.
  ASSERT_EQ(History()[3], beta);
  ASSERT_NE(History()[5], beta) << "a move the wrong way would land on beta too";
  choose_by_key(GDK_KEY_Up, beta);
  EXPECT_EQ(History().size(), history.size() + 3);
}

TEST_F(NavigationTest, LoadingTheSamePageTwiceAddsTwoEqualEntries) {
  std::vector<std::string> history = History();
  std::string url = server_.Url("/beta");
  Visit(url);
  Visit(url);
  std::vector<std::string> now = History();
  ASSERT_EQ(now.size(), history.size() + 2);
  // The name may be the address or the title, but both loads must have given the same one, and the
  // repeated page must not be merged into a single entry.
  EXPECT_EQ(now[0], now[1]);
  EXPECT_TRUE(now[0] == url || now[0] == "Beta") << now[0];
  EXPECT_EQ(std::vector<std::string>(now.begin() + 2, now.end()), history);
}

TEST_F(NavigationTest, BackAndForwardWalkTheControlsHistory) {
  std::string alpha = server_.Url("/alpha"), beta = server_.Url("/beta");
  Visit(alpha);
  Visit(beta);
  SetBoxText("left alone");
  struct Step {
    const char* what;
    std::function<void()> act;
    std::string address, title;
  };
  // The steps build on each other and must stay in this order: the test starts on beta, so Back
  // has alpha to return to, and Forward then has beta ahead of it.
  const Step steps[] = {
      {"Back button", [&] { Press(Main().BackButton); }, alpha, "Alpha"},
      {"Forward button", [&] { Press(Main().DirButton); }, beta, "Beta"},
      {"Back menu item", [&] { Pick(Main().Back1); }, alpha, "Alpha"},
      {"Forward menu item", [&] { Pick(Main().Dir1); }, beta, "Beta"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    trace_->Clear();
    std::size_t entries = History().size();
    step.act();
    EXPECT_TRUE(Main().Animate1.Playing());
    ASSERT_TRUE(WaitForCompletes(1));
    EXPECT_EQ(ShownAddress(), step.address);
    EXPECT_TRUE(WaitFor([&] { return ShownTitle() == step.title; }));
    EXPECT_EQ(trace_->Statuses(), (std::vector<std::string>{Connecting(step.address), Connected, Done}));
    // Moving back or forward also adds an entry to the program's own list. That list records loads
    // and is separate from the back and forward history the control walks through.
    EXPECT_EQ(History().size(), entries + 1);
    EXPECT_FALSE(Main().Animate1.Playing());
    EXPECT_EQ(BoxText(), "left alone");
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(NavigationTest, StopSaysStopAndStopsTheAnimationUntilALaterDownloadCompletes) {
  // While a page is on its way.
  std::string slow = server_.Url("/slow");
  SetBoxText(slow);
  Press(Main().GoButton);
  // Waits until the navigation has begun, so that Stop has a load to cancel. The texts checked
  // right after Stop must be read before the next wait, because the complete replaces them.
  ASSERT_TRUE(WaitFor([&] { return trace_->Count(Event::BeforeNavigate) > 0; }));
  EXPECT_EQ(StatusText(), Connecting(slow));
  Press(Main().StopButton);
  EXPECT_EQ(StatusText(), "Стоп");
  EXPECT_FALSE(Main().Animate1.Playing());
  EXPECT_EQ(Main().Animate1.ShownFrame(), 1);
  // The cancelled load still ends with a download-complete, which has the last word.
  ASSERT_TRUE(WaitForCompletes(1));
  EXPECT_EQ(StatusText(), Done);
  EXPECT_EQ(trace_->Count(Event::DownloadBegin), 0) << "the stopped page arrived after all";

  // When nothing is loading, from the menu: the same texts, the same stop.
  trace_->Clear();
  // Go with an empty box starts the animation without a load. Stop then has something to stop, and
  // no download-complete follows to overwrite its text, which is why "Стоп" must still stand after
  // the pause.
  SetBoxText("");
  Press(Main().GoButton);
  ASSERT_TRUE(Main().Animate1.Playing());
  Pick(Main().Stop1);
  EXPECT_EQ(StatusText(), "Стоп");
  EXPECT_FALSE(Main().Animate1.Playing());
  RunFor(300ms);
  EXPECT_EQ(StatusText(), "Стоп");
  Visit(server_.Url("/alpha"));
  EXPECT_EQ(StatusText(), Done);
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace

TEST_F(NavigationTest, ChosenFilesAndTypedAddressesReachTheControlUnchanged) {
  // Files whose names the code page cannot write, opened as chosen: the
  // page loads from the file's own address, and the box shows its name.
  struct FileCase {
    const char* name;
    const char* title;
    const char* history;  // the title through the code page
  };
  const FileCase files[] = {{"café.html", "Café", "Caf?"}, {"日本.html", "日本", "??"}};
  for (const FileCase& c : files) {
    SCOPED_TRACE(c.name);
    std::filesystem::path file = folder_ / c.name;
    std::ofstream(file) << "<!DOCTYPE html><html><head><meta charset='utf-8'><title>" << c.title
                        << "</title></head><body>on disk</body></html>";
    // GLib percent-encodes the non-ASCII bytes of the path, which gives the expected file address.
    // The returned string is freed at the end of the loop pass.
    g_autofree gchar* made = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    const std::string uri = made;
    trace_->Clear();
    open_dialog_.answer = Utf8ToWide(file.string());
    Press(Main().OpenButton);
    // Read straight from the GtkEntry, because BoxText() would pass the name through the code page
    // and lose the very characters under test.
    EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(EntryOf(Main().ComboBox)))), file.string());
    ASSERT_TRUE(WaitForCompletes(1));
    ASSERT_NE(trace_->First(Event::BeforeNavigate), nullptr);
    EXPECT_EQ(trace_->First(Event::BeforeNavigate)->url, uri);
    EXPECT_EQ(trace_->First(Event::BeforeNavigate)->status, Connecting(uri));
    EXPECT_EQ(ShownAddress(), uri);
    EXPECT_TRUE(WaitFor([&] { return ShownTitle() == c.title; })) << "the file did not load: " << ShownTitle();
    // The history still takes the name through the code page.
    Main().WebBrowserDownloadBegin(Main().WebBrowser);
    // The handler was called by hand once the title was shown. During the load itself the name at
    // download-begin could still have been the address, and the entry would not be predictable.
    EXPECT_EQ(History().front(), c.history);
  }

  // An address typed with characters outside the code page reaches the
  // server as typed: the engine sends its path in UTF-8, percent-encoded,
  // and the server hands it on decoded.
  const std::string path = "/日本.html", encoded = "/%E6%97%A5%E6%9C%AC.html";
  server_.AddHtml(path, "日本", "<p>typed</p>");
  const std::string typed = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/日本.html";
  trace_->Clear();
  gtk_entry_set_text(GTK_ENTRY(EntryOf(Main().ComboBox)), typed.c_str());
  TypeKey(EntryOf(Main().ComboBox), GDK_KEY_Return);
  ASSERT_TRUE(WaitForCompletes(1));
  EXPECT_EQ(server_.RequestCount(path), 1) << testing::PrintToString(server_.Requests());
  // A question mark in a request would mean that a character had been replaced on its way through
  // the code page.
  for (const std::string& request : server_.Requests()) EXPECT_EQ(request.find('?'), std::string::npos) << request;
  // The control reports the encoded form, while the box keeps the text as typed.
  EXPECT_EQ(ShownAddress(), server_.Url(encoded));
  EXPECT_TRUE(WaitFor([&] { return ShownTitle() == "日本"; })) << ShownTitle();
  EXPECT_EQ(std::string(gtk_entry_get_text(GTK_ENTRY(EntryOf(Main().ComboBox)))), typed);
  EXPECT_TRUE(boxes_.shown.empty());
}
