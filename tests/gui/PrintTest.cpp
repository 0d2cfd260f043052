// A page's print requests: one print dialog per user action, so that a page
// that asks again as soon as the dialog closes cannot keep the user in it.
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Slow.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ChildProcess;
using testing_support::ProgramTest;
using testing_support::WindowManager;
namespace x11 = testing_support::x11;

namespace {

// Asks to print, reports each request to the server, and asks again 50 ms
// after the dialog has closed: for ever, but a few hundred times at most.
const std::string PrintLoop =
    "<p>print loop</p><script>let n = 0; function again() { fetch('/tick'); window.print();"
    " if (++n < 400) setTimeout(again, 50) } again()</script>";

class PrintTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    server_.AddHtml("/loop", "Loop", PrintLoop);
    server_.AddHtml("/tick", "Tick");
  }
  int Ticks() const { return server_.RequestCount("/tick"); }
  // Starts the program, loads the page and clicks it to give it the keys.
  void StartWithFocusedPage(const std::string& path) {
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
    LoadAndWait(server_.Url(path));
    testing_support::ClickWithPointer(Main().WebBrowser);
    GtkWidget* view = WidgetOf(Main().WebBrowser);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_has_focus(view) != FALSE; })) << "the page has no focus";
  }
};

TEST_F(PrintTest, PrintLoopGetsOneDialogPerUserActionAndTheWindowStillCloses) {
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  // A typed address asks the page for nothing: the page that prints as it
  // loads gets no dialog, nor after Reload.
  Main().ComboBox.SetText(Utf8ToAnsi(server_.Url("/loop")));
  Main().GoButton.Click();
  ASSERT_TRUE(WaitFor([&] { return Ticks() >= 6; }));
  EXPECT_EQ(print_dialog_.shown, 0);
  Main().ReloadButton.Click();
  int ticks = Ticks();
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/loop") == 2 && Ticks() >= ticks + 6; }));
  EXPECT_EQ(print_dialog_.shown, 0);
  // F5 in the page is a key of the user's, but for the reload, not for the
  // page that comes.
  testing_support::TypeKey(WidgetOf(Main().WebBrowser), GDK_KEY_F5);
  ticks = Ticks();
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/loop") == 3 && Ticks() >= ticks + 6; }));
  EXPECT_EQ(print_dialog_.shown, 0);

  // A click in the page is the user's action: one dialog, and the next
  // requests, with nothing done meanwhile, get none; the next click one more.
  for (int click = 1; click <= 2; ++click) {
    testing_support::ClickWithPointer(Main().WebBrowser);
    ticks = Ticks();
    ASSERT_TRUE(WaitFor([&] { return Ticks() >= ticks + 6; }));
    EXPECT_EQ(print_dialog_.shown, click);
  }

  // Closing the window ends the program however the page goes on.
  Main().Close();
  EXPECT_TRUE(App().Terminated());
}

// Ctrl+P is a user action that the key's own dialog uses up: the page that
// asks again after each print gets no second dialog for the same press.
TEST_F(PrintTest, ControlPUsesUpTheKeyPressSoThePageGetsNoDialogOfItsOwn) {
  // The page takes the keys it is given: none comes back from the engine to
  // the window.
  server_.AddHtml("/keys", "Keys", PrintLoop + "<script>addEventListener('keydown', e => e.preventDefault())</script>");
  // The click that gives the page the keys is an action of its own: the
  // page's next request takes it.
  StartWithFocusedPage("/keys");
  int ticks = Ticks();
  ASSERT_TRUE(WaitFor([&] { return Ticks() >= ticks + 6; }));
  int before = print_dialog_.shown;

  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "ctrl+p"}));
    ASSERT_TRUE(WaitFor([&] { return print_dialog_.shown >= before + press; })) << "Ctrl+P opened no dialog";
    // The page asks a few more times meanwhile; none of them gets one.
    ticks = Ticks();
    ASSERT_TRUE(WaitFor([&] { return Ticks() >= ticks + 6; }));
    EXPECT_EQ(print_dialog_.shown, before + press) << "press " << press;
  }
}

// A key the page does not take is one action of the user's, however the
// engine hands it on: the page that prints on the key's press and again on
// its release gets one dialog per press.
TEST_F(PrintTest, AKeyThePageLeavesIsOneAction) {
  server_.AddHtml("/keys", "Keys",
                  "<p>keys</p><script>addEventListener('keydown', () => window.print());"
                  " addEventListener('keyup', () => { window.print(); fetch('/released') })</script>");
  StartWithFocusedPage("/keys");
  // The click was an action of its own, which nothing took: the first
  // press's dialog takes it with the press.
  for (int press = 1; press <= 2; ++press) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "x"}));
    ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/released") == press; }))
        << "the page saw " << server_.RequestCount("/released") << " releases";
    EXPECT_EQ(print_dialog_.shown, press) << "press " << press;
  }
}

class PrintDialogTest : public PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    WriteRemarkFile("Первая реплика\r\n"_a);
    manager_ = std::make_unique<WindowManager>(folder_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
  }
  void TearDown() override {
    PrintTest::TearDown();
    manager_.reset();
  }
  // The engine's print dialog of the child, by its title in either language.
  static unsigned long PrintDialogOf(ChildProcess& child) {
    unsigned long window = x11::FindWindowOf(child.Pid(), "Print");
    return window ? window : x11::FindWindowOf(child.Pid(), "Печать");
  }
  // The child's main window once it is active; 0 when the child ended first.
  static unsigned long ActiveMainWindowOf(ChildProcess& child) {
    unsigned long main = 0;
    WaitFor([&] {
      main = x11::FindWindowOf(child.Pid(), "Vantrel Intranet Trundel");
      return (main != 0 && x11::ActiveWindow() == main) || !child.Running();
    });
    return child.Running() && main != 0 && x11::ActiveWindow() == main ? main : 0;
  }
  // The main window's close box ends the program, and it exits cleanly.
  static void ExpectClosedByItsCloseBox(ChildProcess& child, unsigned long main) {
    x11::SendDeleteWindow(main);
    // A deadline, not a wait: on a small, busy machine the engine's processes
    // take their time to end.
    ASSERT_TRUE(WaitFor([&] { return !child.Running(); }, std::chrono::seconds(60))) << "the program did not end";
    EXPECT_EQ(child.WaitForExit(std::chrono::seconds(0)), 0);
  }
  std::unique_ptr<WindowManager> manager_;
};
SLOW_SUITE(PrintDialogTest);

// The real program with the engine's real, modal print dialog: closing it
// with the window manager's close request (Alt+F4, the close box) ends the
// loop, and then the main window's close box ends the program.
TEST_F(PrintDialogTest, PrintLoopLeavesTheProgramClosable) {
  ChildProcess child({TRUNDEL_EXECUTABLE}, folder_);
  unsigned long main = ActiveMainWindowOf(child);
  ASSERT_NE(main, 0u) << "no active main window; stderr: " << child.Stderr();
  // The address box has the focus at start: the user types the address,
  // and types it again should the window not have taken the keys yet.
  bool asked = false;
  for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "ctrl+a", "BackSpace"}));
    ASSERT_TRUE(testing_support::Xdotool({"type", "--delay", "5", server_.Url("/loop")}));
    ASSERT_TRUE(testing_support::Xdotool({"key", "Return"}));
    asked = static_cast<bool>(WaitFor([&] { return server_.RequestCount("/loop") > 0; }, std::chrono::seconds(10)));
  }
  ASSERT_TRUE(asked) << "the typed address did not load";
  // The typed address gives the page nothing; a click in it gives the page
  // its dialog (clicked again should the page not have come yet).
  ASSERT_TRUE(WaitFor([&] { return Ticks() > 0; }, std::chrono::seconds(30)))
      << "the page was asked for " << server_.RequestCount("/loop") << " times and never asked to print; stderr: "
      << child.Stderr();
  auto size = x11::WindowSize(main);
  ASSERT_TRUE(size);
  unsigned long dialog = 0;
  for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
    ASSERT_TRUE(testing_support::Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(size->first / 2),
                                          std::to_string(size->second / 2), "click", "1"}));
    WaitFor([&] { return (dialog = PrintDialogOf(child)) != 0; }, std::chrono::seconds(10));
  }
  ASSERT_NE(dialog, 0u) << "no print dialog; requests to print: " << Ticks();
  x11::SendDeleteWindow(dialog);
  ASSERT_TRUE(WaitFor([&] { return PrintDialogOf(child) == 0; })) << "the print dialog did not close";
  // The page goes on asking; no dialog comes back.
  int ticks = Ticks();
  ASSERT_TRUE(WaitFor([&] { return Ticks() >= ticks + 5 || PrintDialogOf(child) != 0; }));
  EXPECT_EQ(PrintDialogOf(child), 0u) << "the print dialog came back";

  ExpectClosedByItsCloseBox(child, main);
}

// Ctrl+P in the page of the real program opens the toolkit's print dialog
// for the page; closing it leaves the program closable.
TEST_F(PrintDialogTest, ControlPInThePageOpensThePrintDialog) {
  ChildProcess child({TRUNDEL_EXECUTABLE}, folder_);
  unsigned long main = ActiveMainWindowOf(child);
  ASSERT_NE(main, 0u) << "no active main window; stderr: " << child.Stderr();
  auto size = x11::WindowSize(main);
  ASSERT_TRUE(size);
  // A click in the middle of the window is in the page, which then has the
  // keys; pressed again should the page not have taken the first.
  unsigned long dialog = 0;
  for (int attempt = 0; attempt < 3 && !dialog; ++attempt) {
    ASSERT_TRUE(testing_support::Xdotool({"mousemove", "--window", std::to_string(main), std::to_string(size->first / 2),
                                          std::to_string(size->second / 2), "click", "1"}));
    ASSERT_TRUE(testing_support::Xdotool({"key", "ctrl+p"}));
    WaitFor([&] { return (dialog = PrintDialogOf(child)) != 0; }, std::chrono::seconds(10));
  }
  ASSERT_NE(dialog, 0u) << "Ctrl+P opened no print dialog";
  x11::SendDeleteWindow(dialog);
  ASSERT_TRUE(WaitFor([&] { return PrintDialogOf(child) == 0; })) << "the print dialog did not close";

  ExpectClosedByItsCloseBox(child, main);
}

}  // namespace

namespace {

namespace fs = std::filesystem;


// The toolkit's print dialog as the user meets it: the file printer is
// picked in its list, and the file it would print to is read back from the
// dialog, which then closes unanswered. The dialog runs a loop of its own
// inside the request that opens it; this watches from within that loop.
class PrintDialogReader {
 public:
  PrintDialogReader() { timer_ = g_timeout_add(100, OnTick, this); }
  ~PrintDialogReader() { g_clear_handle_id(&timer_, g_source_remove); }
  // The file the dialog proposes, as a path; empty until it has been read.
  std::string file;
  std::string failure;  // what went wrong, when nothing could be read

 private:
  static gboolean OnTick(gpointer data) {
    auto* self = static_cast<PrintDialogReader*>(data);
    if (self->Tick()) return G_SOURCE_CONTINUE;
    self->timer_ = 0;
    return G_SOURCE_REMOVE;
  }
  bool Tick() {
    GtkWidget* dialog = nullptr;
    g_autoptr(GList) windows = gtk_window_list_toplevels();
    for (GList* w = windows; w; w = w->next)
      if (GTK_IS_PRINT_UNIX_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
    if (!dialog) return true;
    if (!picked_) {
      picked_ = testing_support::SelectFilePrinter(dialog);
      if (!picked_) return Close(dialog, "no file printer in the list");
      return true;
    }
    g_autoptr(GtkPrintSettings) settings = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
    const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
    if ((!uri || !*uri) && ++waited_ < 30) return true;
    g_autofree char* path = uri && *uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (path) file = path;
    return Close(dialog, std::string("the dialog proposes no file: ") + (uri ? uri : "(none)"));
  }
  bool Close(GtkWidget* dialog, std::string why) {
    if (file.empty()) failure = std::move(why);
    gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    return false;
  }
  guint timer_ = 0;
  bool picked_ = false;
  int waited_ = 0;
};

struct PrintFileCase {
  const char* name;
  std::string title;
  bool documents;       // the user has a documents folder
  bool keys;            // Ctrl+P rather than the page's own request
  std::string proposed;  // the file's name
  std::string path = "/report";
};

std::string Repeated(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

void PrintTo(const PrintFileCase& c, std::ostream* out) { *out << c.name; }

const PrintFileCase kPrintFileCases[] = {
    {"PageAsks", "Отчёт за май", true, false, "Отчёт за май.pdf"},
    {"ControlP", "Отчёт за май", true, true, "Отчёт за май.pdf"},
    {"SlashesAreNoFolders", "Итоги 1/2: ../план", true, false, "Итоги 1-2: ..-план.pdf"},
    {"LongTitleIsBounded", Repeated("ж", 150), true, false, Repeated("ж", 100) + ".pdf"},
    // Named by its address, here "/report".
    {"Untitled", "", true, false, "report.pdf"},
    {"UntitledAtTheSitesRoot", "", true, false, "страница.pdf", "/"},
    {"NoDocumentsFolder", "Отчёт", false, false, "Отчёт.pdf"},
};

class PrintFileTest : public PrintTest, public ::testing::WithParamInterface<PrintFileCase> {};

TEST_P(PrintFileTest, PrintToFileProposesThePagesTitleInTheUsersDocuments) {
  const PrintFileCase& c = GetParam();
  // The real dialog, not the counting seam.
  SetPrintDialogSeam(nullptr);
  fs::path documents = folder_ / "Документы";
  fs::create_directories(folder_ / "config");
  if (c.documents) fs::create_directories(documents);
  std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"" << documents.string() << "\"\n";
  g_setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), TRUE);
  g_reload_user_special_dirs_cache();
  std::string markup = "<p style='font-size:40px'>Отчёт</p>";
  if (!c.title.empty()) markup = "<title>" + c.title + "</title>" + markup;
  server_.Add(c.path, {markup});
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  LoadAndWait(server_.Url(c.path));
  // The title reaches the control a moment after the load.
  if (!c.title.empty())
    ASSERT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == Utf8ToWide(c.title); }));

  PrintDialogReader dialog;
  // The user's click in the page, which its own request may spend.
  testing_support::ClickWithPointer(Main().WebBrowser);
  if (c.keys) {
    ASSERT_TRUE(testing_support::Xdotool({"key", "ctrl+p"}));
  } else {
    testing_support::EvaluateInPage(Main().WebBrowser, "window.print()");
  }
  ASSERT_TRUE(WaitFor([&] { return !dialog.file.empty() || !dialog.failure.empty(); })) << "no print dialog";
  ASSERT_TRUE(dialog.failure.empty()) << dialog.failure;
  EXPECT_EQ(fs::path(dialog.file), (c.documents ? documents : fs::path(g_get_home_dir())) / c.proposed);
}

INSTANTIATE_TEST_SUITE_P(Titles, PrintFileTest, ::testing::ValuesIn(kPrintFileCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
