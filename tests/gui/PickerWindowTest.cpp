// A window a page opens with window.open from the user's click (a picker in
// an intranet form) opens beside the main window: the opener gets the value
// back through window.opener, the window has the page's title followed by
// the page's site, and the size it asked for, window.close() and the close box close it, and a file it
// sends is asked about as the main page's is. Without a click, or more than
// one per click, nothing opens.
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <functional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/ContextMenu.h"
#include "support/Desktop.h"
#include "support/Encodings.h"
#include "support/HistoryInput.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Slow.h"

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
    BeforeStart();
    StartProgramAndSettle();
  }
  // What a fixture needs on the display before the program starts.
  virtual void BeforeStart() {}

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

  // The window's title for a page of the test server's with this title.
  std::string Titled(const std::string& page_title, const testing_support::TestServer* server = nullptr) const {
    return page_title + " — 127.0.0.1:" + std::to_string((server ? *server : server_).Port());
  }
  // Waits for exactly one picker whose window has the title of a page of the
  // test server's with this title.
  GtkWindow* WaitForOnePicker(const char* page_title) {
    const std::string title = Titled(page_title);
    bool one = WaitFor([&] {
      std::vector<GtkWindow*> open = Pickers();
      return open.size() == 1 && gtk_window_get_title(open[0]) == title;
    });
    std::vector<GtkWindow*> open = Pickers();
    EXPECT_TRUE(one) << open.size() << " picker windows, the first titled "
                     << (open.empty() ? "-" : gtk_window_get_title(open[0]));
    return one ? open[0] : nullptr;
  }
  // Loads a form whose button opens a window, clicks it and waits for the
  // window of the page with this title.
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
  // The title reaches the display once the toolkit's requests are sent.
  EXPECT_TRUE(WaitFor([&] { return testing_support::x11::FindWindowOf(getpid(), Titled("Выбор отдела")) != 0; }))
      << "no window of that title on the display";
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

// A picker's page has the main page's «Кодировка»: a picker whose server
// names the wrong encoding is made readable, without asking for it again.
TEST_F(PickerWindowTest, APickersPageIsReadInTheEncodingTheUserChooses) {
  const std::string russian = "Съешь же ещё этих мягких французских булок";
  server_.Add("/wrong", {.body = "<html><head><title>wrong</title></head><body><p " + Wide + ">" +
                                 testing_support::Encoded(russian, "windows-1251") + "</p></body></html>",
                         .content_type = "text/html; charset=ISO-8859-1"});
  GtkWindow* picker = OpenByClick("window.open('/wrong', 'wrong', 'width=400,height=300')", "wrong");
  ASSERT_TRUE(picker);
  WebKitWebView* view = ViewIn(picker);
  auto text = [&] { return EvaluateInPage(view, "document.body ? document.body.textContent : ''"); };
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(view) && !text().empty(); }));
  ASSERT_EQ(text().find(russian), std::string::npos) << "read right without a choice";
  GtkWidget* encodings = testing_support::OpenSubmenu(GTK_WIDGET(view), "Кодировка");
  ASSERT_NE(encodings, nullptr);
  ASSERT_TRUE(testing_support::ClickItem(testing_support::MenuItem(encodings, "Кириллица (Windows-1251)")));
  EXPECT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(view) && text().find(russian) != std::string::npos; }))
      << text();
  EXPECT_EQ(server_.RequestCount("/wrong"), 1);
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
  EXPECT_TRUE(WaitFor([&] { return gtk_window_get_title(picker) == Titled("Второй"); }))
      << gtk_window_get_title(picker);
}

// After the page's title the site it comes from, which the page cannot
// choose: the page may go to another site that asks for a password, and
// the title bar follows it there, whatever that site calls its page.
TEST_F(PickerWindowTest, ThePickersTitleNamesItsSiteAndFollowsItToAnother) {
  testing_support::TestServer other;
  other.AddHtml("/login", "Вход — 127.0.0.1:" + std::to_string(server_.Port()),
                "<form><input type='password' name='p'></form>");
  server_.AddHtml("/staff", "Выбор сотрудника",
                  "<a " + Wide + " href='" + other.Url("/login") + "'>дальше</a>");
  GtkWindow* picker = OpenByClick("window.open('/staff', 'staff', 'width=400,height=300')", "Выбор сотрудника");
  ASSERT_TRUE(picker);
  ClickIn(picker);
  const std::string elsewhere = Titled("Вход — 127.0.0.1:" + std::to_string(server_.Port()), &other);
  EXPECT_TRUE(WaitFor([&] { return gtk_window_get_title(picker) == elsewhere; }))
      << gtk_window_get_title(picker) << " instead of " << elsewhere;
}

// An empty window that its opener writes into has the opener's origin: its
// title names the opener's site.
TEST_F(PickerWindowTest, AnEmptyWindowNamesItsOpenersSite) {
  GtkWindow* picker = OpenByClick(
      "let w = window.open('', 'blank', 'width=300,height=200'); w.document.write('<title>Пусто</title>');"
      " w.document.close()",
      "Пусто");
  EXPECT_TRUE(picker);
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
    // Each click may open one, up to a handful in all. Placed in a corner,
    // away from the spot the next click goes to (a window that asks for no
    // place, or for 0, 0, is centred over the main window).
    {"SixClicks", "window.open('/picker', 'w' + window.clicks, 'width=200,height=120,left=1,top=1')", "", 6, 4},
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
  EXPECT_TRUE(WaitFor([&] { return gtk_window_get_title(picker) == Titled(c.forward ? "Второй" : "Первый"); }))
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

// Where the picker opens, under the window managers: centred over the main
// window when the page asks for no place (openbox would put it in the
// screen's top-left corner, far from the window whose page opened it), at
// the place the page asked for otherwise, and on the screen either way.
enum class Placed { OverTheMainWindow, WhereAsked, OnTheScreen };

struct PlacementCase {
  const char* name;
  std::string features;
  int main_left, main_top;  // where the main window is moved first
  Placed placed;
};

const PlacementCase kPlacementCases[] = {
    {"NoPlaceAsked", "width=300,height=200", 420, 260, Placed::OverTheMainWindow},
    {"PlaceAsked", "width=300,height=200,left=150,top=120", 420, 260, Placed::WhereAsked},
    // A picker larger than the main window, which is at the screen's right
    // and bottom edges (or past them): centred over it, the picker would
    // run off the screen.
    {"NearTheScreensEdge", "width=900,height=700", 900, 700, Placed::OnTheScreen},
};

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

// The screen of the test's display (with_display.sh).
constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 1024;

class PickerPlacementTest : public PickerWindowTest,
                            public ::testing::WithParamInterface<std::tuple<std::string, PlacementCase>> {
 protected:
  void BeforeStart() override {
    manager_.emplace(folder_, std::get<0>(GetParam()));
    ASSERT_TRUE(manager_->Running()) << std::get<0>(GetParam()) << " did not start: " << manager_->Output();
  }
  void TearDown() override {
    PickerWindowTest::TearDown();
    manager_.reset();
  }
  std::optional<testing_support::WindowManager> manager_;
};
SLOW_SUITE(PickerPlacementTest);

std::string Describe(const std::vector<int>& frame) {
  return frame.size() == 4 ? std::to_string(frame[0]) + "," + std::to_string(frame[1]) + " " +
                                 std::to_string(frame[2]) + "x" + std::to_string(frame[3])
                           : "(none)";
}

TEST_P(PickerPlacementTest, OpensNearTheMainWindowOrWhereThePageAsked) {
  const PlacementCase& c = std::get<1>(GetParam());
  GtkWindow* main = WindowOf(Main());
  const unsigned long main_xid = XidOf(main);
  ASSERT_TRUE(WaitFor([&] { return testing_support::x11::Managed(main_xid); })) << "the main window is not framed";
  gtk_window_move(main, c.main_left, c.main_top);
  // Where the window manager lets it go, once it stays there: some keep a
  // window wholly on the screen, some move it more than once.
  std::vector<int> main_frame, last;
  int same = 0;
  ASSERT_TRUE(WaitFor([&] {
    platform::RunFor(std::chrono::milliseconds(50));
    main_frame = testing_support::x11::FrameRectangle(main_xid);
    same = main_frame == last && main_frame.size() == 4 ? same + 1 : 0;
    last = main_frame;
    return same >= 6;
  })) << "the main window does not stay anywhere, last at " << Describe(main_frame);
  GtkWindow* picker = OpenByClick("window.open('/picker', 'picker', '" + c.features + "')", "Выбор отдела");
  ASSERT_TRUE(picker);
  unsigned long xid = 0;
  ASSERT_TRUE(WaitFor([&] { return (xid = XidOf(picker)) != 0 && testing_support::x11::Managed(xid); }))
      << "the picker is not framed";
  // Placed once the window manager has framed it; a moment for a late move
  // after the frame, which some make.
  platform::RunFor(std::chrono::milliseconds(300));
  std::vector<int> frame = testing_support::x11::FrameRectangle(xid);
  ASSERT_EQ(frame.size(), 4u);
  const std::string where = "the picker at " + Describe(frame) + ", the main window at " + Describe(main_frame) +
                            ", then at " + Describe(testing_support::x11::FrameRectangle(main_xid));
  switch (c.placed) {
    case Placed::OverTheMainWindow: {
      // The frame's title bar is not known before the window shows: within
      // a title bar of the middle.
      int dx = (frame[0] + frame[2] / 2) - (main_frame[0] + main_frame[2] / 2);
      int dy = (frame[1] + frame[3] / 2) - (main_frame[1] + main_frame[3] / 2);
      EXPECT_LE(std::abs(dx), 40) << where;
      EXPECT_LE(std::abs(dy), 40) << where;
      break;
    }
    case Placed::WhereAsked:
      EXPECT_LE(std::abs(frame[0] - 150), 10) << where;
      EXPECT_LE(std::abs(frame[1] - 120), 10) << where;
      break;
    case Placed::OnTheScreen:
      break;
  }
  // On the screen whatever was asked, its page wholly.
  EXPECT_GE(frame[0], 0) << where;
  EXPECT_GE(frame[1], 0) << where;
  EXPECT_LE(frame[0] + frame[2], ScreenWidth) << where;
  EXPECT_LE(frame[1] + frame[3], ScreenHeight) << where;
}

INSTANTIATE_TEST_SUITE_P(
    WindowManagers, PickerPlacementTest,
    ::testing::Combine(::testing::ValuesIn(testing_support::WindowManagerNames()), ::testing::ValuesIn(kPlacementCases)),
    [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param).name; });

}  // namespace
