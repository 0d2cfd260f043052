// The page's «Кодировка» submenu: a page whose server or meta element names
// the wrong encoding is made readable by the user's choice, which holds for
// that page only. And a page read again, in the user's encoding or the
// program's own, is one load to the program: one history entry, one
// "Выполнено".
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/ContextMenu.h"
#include "support/Desktop.h"
#include "support/Encodings.h"
#include "support/EventTrace.h"
#include "support/PageScript.h"

using namespace platform;
using testing_support::Encoded;
using testing_support::EvaluateInPage;
using testing_support::Event;
using testing_support::Misread;
using testing_support::TestServer;

namespace {

const std::string Russian = "Съешь же ещё этих мягких французских булок, да выпей чаю";
const char* const Auto = "Автовыбор";

std::string Html(const std::string& title, const std::string& head, const std::string& text) {
  return "<html><head>" + head + "<title>" + title + "</title></head><body><p>" + text + "</p></body></html>";
}

class EncodingMenuTest : public testing_support::TracedProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartTracing();
  }
  std::string Text() { return EvaluateInPage(Main().WebBrowser, "document.body ? document.body.textContent : ''"); }
  std::string Address() { return WideToUtf8(LocationURL(Main().WebBrowser)); }
  // Until the page reads `expected`; then a moment more, in which a wrong
  // reading after it would come.
  ::testing::AssertionResult Reads(const std::string& expected) {
    auto reads = [&] { return !Busy(Main().WebBrowser) && Text().find(expected) != std::string::npos; };
    auto seen = [&] { return "the page at " + Address() + " reads: " + Text(); };
    if (auto read = WaitFor("the page to read " + expected, reads, seen); !read) return read;
    platform::RunFor(std::chrono::milliseconds(400));
    if (!reads()) return ::testing::AssertionFailure() << "then " << seen();
    return ::testing::AssertionSuccess();
  }
  // The «Кодировка» submenu, opened by the user from the page's menu.
  GtkWidget* OpenEncodings() { return testing_support::OpenSubmenu(WidgetOf(Main().WebBrowser), "Кодировка"); }
  // The user chooses `label` from the submenu.
  void Choose(const std::string& label) {
    GtkWidget* submenu = OpenEncodings();
    ASSERT_NE(submenu, nullptr);
    ASSERT_TRUE(testing_support::ClickItem(testing_support::MenuItem(submenu, label))) << "no " << label;
  }
  // The submenu's checked items, which the user sees before closing it.
  std::vector<std::string> Checked() {
    std::vector<std::string> checked;
    GtkWidget* submenu = OpenEncodings();
    if (!submenu) return {"no submenu"};
    for (const std::string& label : testing_support::MenuItems(submenu)) {
      GtkWidget* item = testing_support::MenuItem(submenu, label);
      if (item && GTK_IS_CHECK_MENU_ITEM(item) && gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item)))
        checked.push_back(label);
    }
    EXPECT_TRUE(testing_support::Xdotool({"key", "Escape", "Escape"}));
    EXPECT_TRUE(WaitFor("the menu closed", [&] { return !gtk_widget_get_mapped(submenu); }));
    return checked;
  }
  // Times the page went into the address history, as its address: its
  // title has not come when the server answers.
  ::testing::AssertionResult OnceInHistory(const std::string& path) {
    std::string address = server_.Url(path), shown;
    int times = 0;
    for (const std::string& item : History()) {
      times += item == address;
      shown += "[" + item + "]";
    }
    if (times == 1) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << address << " is in the history " << times << " times: " << shown;
  }
};

struct WrongCase {
  const char* name;
  std::string content_type;
  std::string head;
  std::string bytes;       // the text as the page carries it
  std::string misread_as;  // what the declaration makes of it
  std::string choice;      // the item that reads it right
};
void PrintTo(const WrongCase& c, std::ostream* out) { *out << c.name; }

const WrongCase kWrongCases[] = {
    {"ServerSaysLatin1OnWindows1251", "text/html; charset=ISO-8859-1", "", Encoded(Russian, "windows-1251"),
     "windows-1252", "Кириллица (Windows-1251)"},
    {"ServerSaysUtf8OnKoi8r", "text/html; charset=utf-8", "", Encoded(Russian, "KOI8-R"), "", "Кириллица (KOI8-R)"},
    {"MetaSaysWindows1251OnUtf8", "text/html", "<meta charset='windows-1251'>", Russian, "windows-1251",
     "Юникод (UTF-8)"},
    {"MetaSaysKoi8rOnCp866", "text/html", "<meta http-equiv='Content-Type' content='text/html; charset=koi8-r'>",
     Encoded(Russian, "CP866"), "KOI8-R", "Кириллица (DOS, CP866)"},
};

class WronglyDeclaredTest : public EncodingMenuTest, public ::testing::WithParamInterface<WrongCase> {};

// The page reads as chosen, at its own address, with nothing asked of the
// server again; the submenu shows the choice; Автовыбор gives the page back
// to its declaration. And the user saw one page load each time.
TEST_P(WronglyDeclaredTest, TheChosenEncodingReadsThePageAndAutomaticGivesItBack) {
  const WrongCase& c = GetParam();
  server_.Add("/wrong", {Html("Wrong", c.head, c.bytes), c.content_type});
  LoadAndWait(server_.Url("/wrong"));
  std::string misread = c.misread_as.empty() ? "" : Misread(c.bytes, c.misread_as.c_str());
  ASSERT_FALSE(Text().find(Russian) != std::string::npos) << "read right without a choice: " << Text();
  if (!misread.empty()) {
    ASSERT_TRUE(Reads(misread));
  }
  EXPECT_EQ(Checked(), std::vector<std::string>{Auto});

  trace_->Clear();
  Choose(c.choice);
  EXPECT_TRUE(Reads(Russian));
  EXPECT_EQ(Address(), server_.Url("/wrong"));
  EXPECT_EQ(server_.RequestCount("/wrong"), 1) << "the page was asked for again";
  EXPECT_EQ(Checked(), std::vector<std::string>{c.choice});
  EXPECT_EQ(trace_->Count(Event::DownloadBegin), 0) << "the program was told of a new page";
  EXPECT_EQ(trace_->Count(Event::BeforeNavigate), 0) << "the program was told of a navigation";
  EXPECT_TRUE(OnceInHistory("/wrong"));
  EXPECT_EQ(StatusText(), "Выполнено");

  Choose(Auto);
  if (!misread.empty()) {
    EXPECT_TRUE(Reads(misread));
  }
  EXPECT_TRUE(WaitFor("the page read as declared", [&] {
    return !Busy(Main().WebBrowser) && Text().find(Russian) == std::string::npos && !Text().empty();
  }, [&] { return Text(); }));
  EXPECT_EQ(Checked(), std::vector<std::string>{Auto});
  EXPECT_TRUE(OnceInHistory("/wrong"));
}

INSTANTIATE_TEST_SUITE_P(Declarations, WronglyDeclaredTest, ::testing::ValuesIn(kWrongCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The choice is the page's: the next page, of the same site or another, is
// read by its own declaration, and the submenu shows Автовыбор for it. The
// same page loaded again (Обновить) is still read as chosen.
TEST_F(EncodingMenuTest, TheChoiceHoldsForItsPageOnly) {
  TestServer there;
  std::string latin = "Fa\xE7" "ade na\xEFve";  // windows-1252, declared so
  server_.Add("/wrong", {Html("Wrong", "", Encoded(Russian, "windows-1251")), "text/html; charset=ISO-8859-1"});
  server_.Add("/same-site", {Html("Same", "", Russian), "text/html; charset=utf-8"});
  there.Add("/declared", {Html("There", "", Russian), "text/html; charset=utf-8"});
  there.Add("/latin", {Html("Latin", "", latin), "text/html; charset=windows-1252"});
  LoadAndWait(server_.Url("/wrong"));
  Choose("Кириллица (Windows-1251)");
  ASSERT_TRUE(Reads(Russian));

  Main().WebBrowser.Refresh();
  EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/wrong") == 2; }));
  EXPECT_TRUE(Reads(Russian));
  EXPECT_EQ(Checked(), std::vector<std::string>{"Кириллица (Windows-1251)"});

  for (const std::string& next : {server_.Url("/same-site"), there.Url("/declared")}) {
    LoadAndWait(next);
    EXPECT_TRUE(Reads(Russian)) << next;
    EXPECT_EQ(Checked(), std::vector<std::string>{Auto}) << next;
  }
  LoadAndWait(there.Url("/latin"));
  EXPECT_TRUE(Reads("Façade naïve"));
}

// Back and Forward bring the choice back with its page, whether the engine
// shows the page from its cache or asks for it again; the page after it
// goes by its own declaration.
TEST_F(EncodingMenuTest, TheChoiceComesBackWithItsPage) {
  server_.Add("/wrong", {Html("Wrong", "", Encoded(Russian, "KOI8-R")), "text/html; charset=windows-1251"});
  server_.Add("/next", {Html("Next", "", Russian), "text/html; charset=utf-8"});
  LoadAndWait(server_.Url("/wrong"));
  Choose("Кириллица (KOI8-R)");
  ASSERT_TRUE(Reads(Russian));
  LoadAndWait(server_.Url("/next"));
  ASSERT_TRUE(Reads(Russian));
  for (int step = 0; step < 2; ++step) {
    Main().BackButton.Click();
    ASSERT_TRUE(WaitFor([&] { return Address() == server_.Url("/wrong") && !Busy(Main().WebBrowser); }));
    EXPECT_TRUE(Reads(Russian)) << "back " << step;
    EXPECT_EQ(Checked(), std::vector<std::string>{"Кириллица (KOI8-R)"}) << "back " << step;
    Main().DirButton.Click();
    ASSERT_TRUE(WaitFor([&] { return Address() == server_.Url("/next") && !Busy(Main().WebBrowser); }));
    EXPECT_TRUE(Reads(Russian)) << "forward " << step;
    EXPECT_EQ(Checked(), std::vector<std::string>{Auto}) << "forward " << step;
  }
}

// The engine would post a form again to read its answer again: the answer
// is read from what came, and the server sees the form once.
TEST_F(EncodingMenuTest, AnAnswerToAFormIsReadAgainWithoutPostingTheForm) {
  server_.AddHtml("/form", "Form", "<form method='post' action='/answer'><input name='order' value='1'></form>");
  server_.Add("/answer", {.body = Html("Answer", "", Encoded(Russian, "KOI8-R")),
                          .content_type = "text/html; charset=windows-1251",
                          .headers = {{"Cache-Control", "no-store"}}});
  LoadAndWait(server_.Url("/form"));
  EvaluateInPage(Main().WebBrowser, "document.forms[0].submit()");
  ASSERT_TRUE(WaitFor([&] { return Address() == server_.Url("/answer") && !Busy(Main().WebBrowser); }));
  ASSERT_TRUE(Reads(Misread(Encoded(Russian, "KOI8-R"), "windows-1251")));
  Choose("Кириллица (KOI8-R)");
  EXPECT_TRUE(Reads(Russian));
  Choose(Auto);
  EXPECT_TRUE(Reads(Misread(Encoded(Russian, "KOI8-R"), "windows-1251")));
  EXPECT_EQ(server_.RequestCount("/answer"), 1);
}

// The program reads an undeclared page again when it finds it in another
// encoding: the user loaded it once, and once it goes into the history, as
// does the page after it.
TEST_F(EncodingMenuTest, APageReadAgainIsOneLoadToTheProgram) {
  server_.Add("/utf8", {Html("Undeclared", "", Russian), "text/html"});
  server_.AddHtml("/after", "After", "<p>after</p>");
  LoadAndWait(server_.Url("/utf8"));
  ASSERT_TRUE(Reads(Russian));
  ASSERT_EQ(server_.RequestCount("/utf8"), 2) << "the page was not read again: nothing is tested";
  EXPECT_TRUE(OnceInHistory("/utf8"));
  EXPECT_EQ(trace_->Count(Event::DownloadBegin), 1);
  EXPECT_EQ(trace_->Count(Event::DownloadComplete), 1);
  EXPECT_EQ(StatusText(), "Выполнено");
  LoadAndWait(server_.Url("/after"));
  EXPECT_TRUE(OnceInHistory("/after"));
  EXPECT_TRUE(OnceInHistory("/utf8"));
  EXPECT_EQ(trace_->Count(Event::DownloadBegin), 2);
}

}  // namespace
