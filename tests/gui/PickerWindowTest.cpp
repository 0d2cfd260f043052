// A window a page opens with window.open from the user's click (a picker in
// an intranet form) opens beside the main window: the opener gets the value
// back through window.opener, the window has the page's title and the size
// it asked for, window.close() and the close box close it, and a file it
// sends is asked about as the main page's is. Without a click, or more than
// one per click, nothing opens.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/HistoryInput.h"
#include "support/PageScript.h"
#include "support/Program.h"

// Last: the X11 headers define macros (None, Bool) that clash with ours.
#include <gdk/gdkx.h>

using namespace platform;
using testing_support::EvaluateInPage;
using testing_support::ProgramTest;

namespace {

// Fills the page, so that a click in the middle of it hits it.
const std::string Wide = "style='position:fixed;left:0;top:0;width:100%;height:100%;font-size:30px'";

class PickerWindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    server_.AddHtml("/picker", "Выбор отдела",
                    "<button " + Wide + " onclick=\"window.opener.chosen('Бухгалтерия'); window.close()\">ok</button>");
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
  }

  // A form whose page-wide button runs `click`; chosen(value) shows the value
  // in its title.
  void LoadForm(const std::string& click, const std::string& on_load = "") {
    server_.AddHtml("/form", "Форма",
                    "<script>window.clicks = 0; function chosen(value) { document.title = 'Выбрано ' + value }" +
                        on_load + "</script><button " + Wide + " onclick=\"++window.clicks; " + click +
                        "\">Выбрать</button>");
    LoadAndWait(server_.Url("/form"));
  }

  // The shown toplevel windows that hold nothing but a page: the pickers.
  static std::vector<GtkWindow*> Pickers() {
    std::vector<GtkWindow*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item; item = item->next) {
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(item->data));
      if (gtk_widget_get_visible(GTK_WIDGET(item->data)) && child && WEBKIT_IS_WEB_VIEW(child))
        found.push_back(GTK_WINDOW(item->data));
    }
    g_list_free(toplevels);
    return found;
  }
  static WebKitWebView* ViewIn(GtkWindow* window) { return WEBKIT_WEB_VIEW(gtk_bin_get_child(GTK_BIN(window))); }
  static unsigned long XidOf(GtkWindow* window) {
    GdkWindow* native = gtk_widget_get_window(GTK_WIDGET(window));
    return native ? GDK_WINDOW_XID(native) : 0;
  }

  // Waits for exactly one picker whose window has this title.
  GtkWindow* WaitForOnePicker(const char* title) {
    bool one = WaitFor([&] {
      std::vector<GtkWindow*> open = Pickers();
      return open.size() == 1 && g_strcmp0(gtk_window_get_title(open[0]), title) == 0;
    });
    std::vector<GtkWindow*> open = Pickers();
    EXPECT_TRUE(one) << open.size() << " picker windows, the first titled "
                     << (open.empty() ? "-" : gtk_window_get_title(open[0]));
    return one ? open[0] : nullptr;
  }
  // Loads a form whose button opens a window, clicks it and waits for the
  // window with this title.
  GtkWindow* OpenByClick(const std::string& click, const char* title) {
    LoadForm(click);
    testing_support::ClickWithPointer(Main().WebBrowser);
    return WaitForOnePicker(title);
  }
  // The middle of the picker's page, clicked as a user does.
  void ClickIn(GtkWindow* picker) {
    GtkWidget* view = GTK_WIDGET(ViewIn(picker));
    // Drawn and placed by the display first, or the click lands elsewhere.
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(view) && gtk_widget_get_allocated_width(view) > 1; }));
    platform::RunFor(std::chrono::milliseconds(100));
    testing_support::ClickWithPointer(view, gtk_widget_get_allocated_width(view) / 2,
                                      gtk_widget_get_allocated_height(view) / 2);
  }
  std::string FormTitle() { return WideToUtf8(Main().WebBrowser.LocationName()); }
  // Opens the page at `path` in a picker by a click, and clicks its page
  // once loaded to give it the keys; null when that fails.
  WebKitWebView* OpenAndFocus(const std::string& path, const char* title) {
    GtkWindow* picker = OpenByClick("window.open('" + path + "', 'picker', 'width=400,height=300')", title);
    if (!picker) return nullptr;
    WebKitWebView* view = ViewIn(picker);
    if (!WaitFor([&] { return !webkit_web_view_is_loading(view); })) return nullptr;
    ClickIn(picker);
    bool focused = WaitFor([&] { return gtk_widget_has_focus(GTK_WIDGET(view)) != FALSE; });
    EXPECT_TRUE(focused) << "the picker's page has no focus";
    return focused ? view : nullptr;
  }
};

TEST_F(PickerWindowTest, APickerOpenedByAClickHandsItsValueToTheOpenerAndClosesItself) {
  // A window of its own with the page's title and the size it asked for;
  // the form stays where it was.
  GtkWindow* picker = OpenByClick("window.open('/picker', 'picker', 'width=420,height=260')", "Выбор отдела");
  ASSERT_TRUE(picker);
  const WideString form = Utf8ToWide(server_.Url("/form"));
  EXPECT_NE(testing_support::x11::FindWindowOf(getpid(), "Выбор отдела"), 0ul) << "no window of that title on the display";
  EXPECT_TRUE(WaitFor([&] {
    return gtk_widget_get_allocated_width(GTK_WIDGET(picker)) == 420 &&
           gtk_widget_get_allocated_height(GTK_WIDGET(picker)) == 260;
  })) << gtk_widget_get_allocated_width(GTK_WIDGET(picker)) << "x" << gtk_widget_get_allocated_height(GTK_WIDGET(picker));
  EXPECT_EQ(LocationURL(Main().WebBrowser), form);
  EXPECT_EQ(EvaluateInPage(ViewIn(picker), "String(window.opener === null)"), "false");

  ClickIn(picker);
  EXPECT_TRUE(WaitFor([&] { return FormTitle() == "Выбрано Бухгалтерия"; })) << FormTitle();
  EXPECT_TRUE(WaitFor([&] { return Pickers().empty(); })) << "the picker stayed open";
  EXPECT_EQ(LocationURL(Main().WebBrowser), form);
  EXPECT_EQ(server_.RequestCount("/picker"), 1);
}

// A picker reads undeclared text as its opener does: a page of a site whose
// text was found in UTF-8 is read so the first time, asked for once and its
// script run once.
TEST_F(PickerWindowTest, APickerReadsASitesPagesInWhatTheSiteWasFoundIn) {
  const std::string russian = "Съешь же ещё этих мягких французских булок";
  auto page = [&](const std::string& name) {
    return testing_support::TestServer::Page{
        .body = "<html><head><title>" + name + "</title><script>new Image().src = '/ran-" + name +
                "?' + Math.random();</script></head><body><p>" + russian + "</p></body></html>",
        .content_type = "text/html"};
  };
  server_.Add("/found", page("found"));
  server_.Add("/picked", page("picked"));
  auto text = [](WebKitWebView* view) { return EvaluateInPage(view, "document.body ? document.body.textContent : ''"); };
  LoadAndWait(server_.Url("/found"));
  ASSERT_TRUE(WaitFor([&] { return text(ViewOf(Main().WebBrowser)).find(russian) != std::string::npos; }))
      << text(ViewOf(Main().WebBrowser));
  GtkWindow* picker = OpenByClick("window.open('/picked', 'picked', 'width=300,height=200')", "picked");
  ASSERT_TRUE(picker);
  WebKitWebView* view = ViewIn(picker);
  EXPECT_TRUE(WaitFor([&] {
    return !webkit_web_view_is_loading(view) && server_.RequestCount("/ran-picked") > 0 &&
           text(view).find(russian) != std::string::npos;
  })) << text(view);
  // A moment more, in which a second reading would come.
  platform::RunFor(std::chrono::milliseconds(400));
  EXPECT_NE(text(view).find(russian), std::string::npos) << text(view);
  EXPECT_EQ(server_.RequestCount("/picked"), 1);
  EXPECT_EQ(server_.RequestCount("/ran-picked"), 1);
}

// The page's title is the window's as one line of plain text: no second
// line, no text turned round by direction marks.
TEST_F(PickerWindowTest, ThePickersTitleIsOneLineOfPlainText) {
  server_.AddHtml("/marked", "", "<script>document.title = 'Выбор\\u2028Соединение защищено\\u202E\\u200Fотдела'</script>");
  GtkWindow* picker = OpenByClick("window.open('/marked', '', 'width=300,height=200')", "Выбор Соединение защищено  отдела");
  EXPECT_TRUE(picker);
}

// A page without a title names the window by its address, as the user can
// read it: a Cyrillic path in letters, not in escapes.
TEST_F(PickerWindowTest, AnUntitledPickerIsNamedByItsReadableAddress) {
  server_.Add("/отдел", {"<!DOCTYPE html><p>no title</p>"});
  const std::string shown = server_.Url("/отдел");
  GtkWindow* picker = OpenByClick("window.open('/%D0%BE%D1%82%D0%B4%D0%B5%D0%BB', '', 'width=300,height=200')",
                                  shown.c_str());
  EXPECT_TRUE(picker);
}

TEST_F(PickerWindowTest, ThePickersTitleFollowsItsPage) {
  server_.AddHtml("/titled", "Первый", "<button " + Wide + " onclick=\"document.title = 'Второй'\">t</button>");
  GtkWindow* picker = OpenByClick("window.open('/titled', '', 'width=300,height=200')", "Первый");
  ASSERT_TRUE(picker);
  ClickIn(picker);
  EXPECT_TRUE(WaitFor([&] { return g_strcmp0(gtk_window_get_title(picker), "Второй") == 0; }))
      << gtk_window_get_title(picker);
}

struct OpenCase {
  const char* name;
  std::string click;    // what the form's button does
  std::string on_load;  // what the form does by itself
  int clicks;
  std::size_t windows;  // pickers open at the end
};

void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }

const OpenCase kOpenCases[] = {
    // Without the user's click nothing opens, whatever the page tries.
    {"NoClick", "", "; window.open('/picker', 'a'); setTimeout(() => window.open('/picker', 'b'), 0)", 0, 0},
    // One click, one window, however many the click's script asks for.
    {"ThreeFromOneClick", "window.open('/picker', 'a'); window.open('/picker', 'b'); window.open('/picker', 'c')", "",
     1, 1},
    // Each click may open one, up to a handful in all.
    {"SixClicks", "window.open('/picker', 'w' + window.clicks, 'width=200,height=120,left=0,top=0')", "", 6, 4},
    // Only a web address: a data: page cannot come up as a window.
    {"DataAddress", "window.open('data:text/html,<title>Data</title>')", "", 1, 0},
};

class PickerOpenTest : public PickerWindowTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PickerOpenTest, OnlyTheUsersClicksOpenWindowsAndOneEach) {
  const OpenCase& c = GetParam();
  LoadForm(c.click, c.on_load);
  for (int i = 1; i <= c.clicks; ++i) {
    testing_support::ClickWithPointer(Main().WebBrowser);
    ASSERT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "String(window.clicks)") == std::to_string(i); }))
        << "the click did not reach the form";
  }
  // The page's own timers have run, and what the engine opens is shown,
  // once a script sent after them has come back.
  EvaluateInPage(Main().WebBrowser, "new Promise(done => setTimeout(done, 50))");
  platform::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(Pickers().size(), c.windows);
  EXPECT_EQ(FormTitle(), "Форма");
}

INSTANTIATE_TEST_SUITE_P(Pages, PickerOpenTest, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PickerWindowTest, TheCloseBoxClosesThePickerAndTheNextClickOpensAnother) {
  GtkWindow* picker = OpenByClick("window.open('/picker', 'picker', 'width=300,height=200')", "Выбор отдела");
  ASSERT_TRUE(picker);
  ASSERT_TRUE(WaitFor([&] { return XidOf(picker) != 0; }));
  testing_support::x11::SendDeleteWindow(XidOf(picker));
  EXPECT_TRUE(WaitFor([&] { return Pickers().empty(); })) << "the close box left the picker open";
  EXPECT_EQ(FormTitle(), "Форма");
  // A second press on the same spot within the double-click time is the
  // second half of a double click, which opens nothing more: the user
  // clicks again after it.
  gint double_click_ms = 0;
  g_object_get(gtk_settings_get_default(), "gtk-double-click-time", &double_click_ms, nullptr);
  platform::RunFor(std::chrono::milliseconds(double_click_ms + 100));
  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(WaitFor([&] { return EvaluateInPage(Main().WebBrowser, "String(window.clicks)") == "2"; }))
      << "the second click did not reach the form: " << EvaluateInPage(Main().WebBrowser, "String(window.clicks)");
  EXPECT_TRUE(WaitForOnePicker("Выбор отдела")) << server_.RequestCount("/picker") << " requests for the picker";
}

TEST_F(PickerWindowTest, AFileThePickerSendsIsAskedAboutAsTheMainPagesIs) {
  testing_support::TestServer::Page file{"report body", "application/octet-stream", 0,
                        {{"Content-Disposition", "attachment; filename=\"report.txt\""}}};
  server_.Add("/report", file);
  server_.AddHtml("/sender", "Отчёт", "<a " + Wide + " href='/report'>report</a>");
  GtkWindow* picker = OpenByClick("window.open('/sender', 'sender', 'width=300,height=200')", "Отчёт");
  ASSERT_TRUE(picker);
  ClickIn(picker);
  ASSERT_TRUE(WaitFor([&] { return save_dialog_.Open(); })) << "no save question; requests of the file: "
                                                             << server_.RequestCount("/report");
  ASSERT_EQ(save_dialog_.asked.size(), 1u);
  EXPECT_EQ(save_dialog_.asked[0].file_name, "report.txt");
  const std::filesystem::path chosen = folder_ / "chosen.txt";
  save_dialog_.Answer(chosen.string());
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::exists(chosen) && testing_support::ReadFile(chosen) == "report body"; }));
  // The program's status line tells of it, as of the main page's files.
  EXPECT_TRUE(WaitFor([&] { return StatusText().find("chosen.txt сохранён") != std::string::npos; })) << StatusText();
}

// What the picker's page meets is answered as in the main window: the
// program's sign-in question, its own error page, undeclared Russian text
// read right, a file the engine cannot show offered to be saved.
struct RuleCase {
  const char* name;
  std::string path;  // on the test server; "" for a port nobody listens on
  std::function<bool(PickerWindowTest&, WebKitWebView*)> holds;
};

const std::string Russian = "Съешь же ещё этих мягких французских булок";

class PickerRulesTest : public PickerWindowTest, public ::testing::WithParamInterface<RuleCase> {
 public:
  testing_support::ScriptedSignInDialog& SignIn() { return sign_in_; }
  auto& SaveDialog() { return save_dialog_; }
  // The address of a port nobody listens on.
  static std::string Refused() {
    int port = testing_support::TestServer().Port();
    return "http://127.0.0.1:" + std::to_string(port) + "/";
  }
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

const RuleCase kRuleCases[] = {
    {"SignIn", "/locked",
     [](PickerWindowTest& test, WebKitWebView*) {
       auto& self = static_cast<PickerRulesTest&>(test);
       return self.SignIn().Open() && self.SignIn().asked.size() == 1 && self.SignIn().asked[0].realm == "Склад";
     }},
    {"ErrorPage", "",
     [](PickerWindowTest&, WebKitWebView* view) {
       return EvaluateInPage(view, "document.body ? document.body.innerText : ''").find("Сервер не принимает соединение") !=
              std::string::npos;
     }},
    {"UndeclaredUtf8Text", "/notes",
     [](PickerWindowTest&, WebKitWebView* view) {
       return EvaluateInPage(view, "document.body ? document.body.textContent : ''").find(Russian) != std::string::npos;
     }},
    {"UnshownFile", "/files/archive.zip",
     [](PickerWindowTest& test, WebKitWebView*) {
       auto& self = static_cast<PickerRulesTest&>(test);
       return self.SaveDialog().Open() && self.SaveDialog().asked.size() == 1 &&
              self.SaveDialog().asked[0].file_name == "archive.zip";
     }},
};

TEST_P(PickerRulesTest, ThePickersPageKeepsTheMainPagesRules) {
  const RuleCase& c = GetParam();
  testing_support::TestServer::Page locked;
  locked.body = "<title>Склад</title>";
  locked.authorization = testing_support::TestServer::BasicAuthorization("anna", "secret");
  locked.realm = "Склад";
  server_.Add("/locked", locked);
  server_.Add("/notes", {Russian + "\n", "text/plain"});
  server_.Add("/files/archive.zip", {"PK", "application/zip"});
  const std::string target = c.path.empty() ? Refused() : server_.Url(c.path);
  LoadForm("window.open('" + target + "', 'picker', 'width=400,height=300')");
  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(WaitFor([&] { return Pickers().size() == 1; })) << Pickers().size() << " picker windows";
  WebKitWebView* view = ViewIn(Pickers()[0]);
  EXPECT_TRUE(WaitFor([&] { return c.holds(*this, view); })) << "the picker shows " << gtk_window_get_title(Pickers()[0]);
  EXPECT_EQ(FormTitle(), "Форма");
}

INSTANTIATE_TEST_SUITE_P(Rules, PickerRulesTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& info) { return std::string(info.param.name); });

using testing_support::HistoryInput;

// Back and forward in the picker, which has no toolbar: Alt+Left and
// Alt+Right (the keypad's too) and the mouse's back and forward buttons (the
// X server's 8 and 9) over its page step through the picker's own history;
// the main window's page stays where it was.
class PickerHistoryTest : public PickerWindowTest, public ::testing::WithParamInterface<HistoryInput> {
 protected:
  void SetUp() override {
    PickerWindowTest::SetUp();
    server_.AddHtml("/first", "Первый", "<a " + Wide + " href='/second'>дальше</a>");
    server_.AddHtml("/second", "Второй", "<p>второй</p>");
  }
  static std::string AddressOf(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? uri : "";
  }
  static void Give(const std::vector<std::string>& input) {
    ASSERT_TRUE(testing_support::Xdotool(input));
    gdk_display_sync(gdk_display_get_default());
    ProcessMessages();
  }
};

TEST_P(PickerHistoryTest, StepsThroughThePickersOwnHistory) {
  const HistoryInput& c = GetParam();
  // The click that gives the picker's page the keys follows its link: two
  // pages in its history.
  WebKitWebView* view = OpenAndFocus("/first", "Первый");
  ASSERT_TRUE(view);
  GtkWindow* picker = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  ASSERT_TRUE(WaitFor([&] { return AddressOf(view) == server_.Url("/second") && !webkit_web_view_is_loading(view); }))
      << AddressOf(view);
  if (c.forward) {
    webkit_web_view_go_back(view);
    ASSERT_TRUE(WaitFor([&] { return AddressOf(view) == server_.Url("/first") && !webkit_web_view_is_loading(view); }))
        << AddressOf(view);
  }
  ASSERT_TRUE(gtk_widget_has_focus(GTK_WIDGET(view))) << "the picker's page has no focus";
  const WideString form = LocationURL(Main().WebBrowser);
  const std::string expected = server_.Url(c.forward ? "/second" : "/first");
  Give(c.words);
  EXPECT_TRUE(WaitFor([&] { return AddressOf(view) == expected && !webkit_web_view_is_loading(view); }))
      << "the picker is still at " << AddressOf(view);
  EXPECT_TRUE(WaitFor([&] { return g_strcmp0(gtk_window_get_title(picker), c.forward ? "Второй" : "Первый") == 0; }))
      << gtk_window_get_title(picker);
  // The main window's page and its history are as they were.
  EvaluateInPage(Main().WebBrowser, "0");
  EXPECT_EQ(LocationURL(Main().WebBrowser), form);
  EXPECT_FALSE(Busy(Main().WebBrowser));
  EXPECT_EQ(FormTitle(), "Форма");
  EXPECT_TRUE(boxes_.shown.empty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, PickerHistoryTest, ::testing::ValuesIn(testing_support::HistoryInputs()),
                         [](const auto& info) { return std::string(info.param.name); });

// With nowhere to go the picker rings the desktop's bell, once per press: a
// window without a toolbar has no greyed button to show it, and the main
// window's box is not the picker's to show. Nothing else moves.
TEST_F(PickerHistoryTest, WithNowhereToGoThePickerRingsTheBellAndStays) {
  server_.AddHtml("/alone", "Один", "<p>один</p>");
  WebKitWebView* view = OpenAndFocus("/alone", "Один");
  ASSERT_TRUE(view);
  const WideString form = LocationURL(Main().WebBrowser);
  testing_support::x11::BellCounter bells;
  ASSERT_TRUE(bells.Listening()) << "the display tells of no bells";
  int rung = 0;
  for (const HistoryInput& c : testing_support::HistoryInputs()) {
    Give(c.words);
    ++rung;
    ASSERT_TRUE(WaitFor([&] { return bells.Count() >= rung; })) << c.name << ": " << bells.Count() << " bells";
  }
  // A script sent after the input has come back: whatever the input started
  // has started.
  EvaluateInPage(view, "0");
  EvaluateInPage(Main().WebBrowser, "0");
  EXPECT_EQ(bells.Count(), rung);
  EXPECT_EQ(AddressOf(view), server_.Url("/alone"));
  EXPECT_FALSE(webkit_web_view_is_loading(view));
  EXPECT_EQ(server_.RequestCount("/alone"), 1);
  EXPECT_EQ(LocationURL(Main().WebBrowser), form);
  EXPECT_FALSE(Busy(Main().WebBrowser));
  EXPECT_TRUE(boxes_.shown.empty());
}

// A key the picker's page does not take is one action of the user's, as in
// the main window: the page that prints on the key's press and again on its
// release gets one print dialog per press.
TEST_F(PickerWindowTest, AKeyThePageLeavesIsOneAction) {
  server_.AddHtml("/printer", "Печать",
                  "<p>печать</p><script>addEventListener('keydown', () => window.print());"
                  " addEventListener('keyup', () => { window.print(); fetch('/released') })</script>");
  WebKitWebView* view = OpenAndFocus("/printer", "Печать");
  ASSERT_TRUE(view);
  // The click was an action of its own, which nothing took.
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "x"}));
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/released") == press; }))
        << "the page saw " << server_.RequestCount("/released") << " releases";
    EXPECT_EQ(print_dialog_.shown, press) << "press " << press;
  }
}

}  // namespace
