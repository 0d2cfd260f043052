// Files that pages send to be saved: every one is asked about in the save
// dialog, one question at a time, and nothing of the user's is lost to it.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;
using testing_support::ReadFile;

namespace {

namespace fs = std::filesystem;

const std::string Content = "The server's content.\n";
// Fills the page, so that a click in the middle of the page hits it.
const std::string PageWide = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block'";

class DownloadTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The user's download folder, named in their user-dirs file.
    downloads_ = folder_ / "Загрузки";
    fs::create_directories(downloads_);
    fs::create_directories(folder_ / "config");
    std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    g_setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), TRUE);
    g_reload_user_special_dirs_cache();

    server_.Add("/report", Attachment("report.txt"));
    server_.AddHtml("/page", "Page", "<p>A page.</p>");
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
    // The refusals, counted: the status line may say "Выполнено" over one
    // when the engine ends the load after the download began.
    auto report = Main().WebBrowser.OnFileDownload;
    Main().WebBrowser.OnFileDownload = [this, report](Object& sender, const FileDownload& download) {
      report(sender, download);
      if (download.state != FileDownload::State::Refused) return;
      ++refused_;
      refusal_text_ = StatusText();
    };
    LoadAndWait(server_.Url("/page"));
  }

  static testing_support::TestServer::Page Attachment(const std::string& name, const std::string& body = Content) {
    return {body, "application/octet-stream", 0, {{"Content-Disposition", "attachment; filename=\"" + name + "\""}}};
  }

  // The names in a folder, sorted: what the user would see there.
  static std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Until the question is open and the load that turned into the download
  // has ended: a user answers after that, and the load's end sets the status
  // line to "Выполнено", which would otherwise overwrite the answer's text on a
  // busy machine.
  ::testing::AssertionResult WaitForQuestion(std::size_t count = 1) {
    return WaitFor(
        [&] { return save_dialog_.asked.size() >= count && save_dialog_.Open() && !Busy(Main().WebBrowser); });
  }
  // Types an address and goes, as the user does.
  void Go(const std::string& path) {
    Main().ComboBox.SetText(Utf8ToAnsi(server_.Url(path)));
    Main().GoButton.Click();
  }

  fs::path downloads_;
  int refused_ = 0;
  std::string refusal_text_;  // what the status line said for the last refusal
};

TEST_F(DownloadTest, AttachmentIsSavedWhereTheUserChoseAndNothingIsOpened) {
  Go("/report");
  ASSERT_TRUE(WaitForQuestion());
  ASSERT_EQ(save_dialog_.asked.size(), 1u);
  EXPECT_EQ(save_dialog_.asked[0].file_name, "report.txt");
  EXPECT_EQ(save_dialog_.asked[0].folder, downloads_.string());
  // Nothing is on the disk before the user has answered.
  EXPECT_TRUE(Listing(downloads_).empty());

  save_dialog_.Answer((downloads_ / "report.txt").string());
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Файл report.txt сохранён"; })) << StatusText();
  EXPECT_EQ(Listing(downloads_), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(ReadFile(downloads_ / "report.txt"), Content);
  // Not made executable, not handed to the desktop.
  EXPECT_EQ(fs::status(downloads_ / "report.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_TRUE(shell_.requests.empty());
  // The page the user was on stays.
  EXPECT_EQ(Main().WebBrowser.LocationName(), u"Page");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(DownloadTest, SuggestedNameIsCleanedOfFoldersAndLeadingDots) {
  server_.Add("/sneaky", Attachment("../../.bashrc"));
  Go("/sneaky");
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(save_dialog_.asked[0].file_name, "bashrc");
  save_dialog_.Answer(std::nullopt);
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Сохранение файла отменено"; })) << StatusText();
  EXPECT_TRUE(Listing(downloads_).empty());
  EXPECT_TRUE(Listing(folder_ / "config").size() == 1u);
}

// The user's own file of the same name, against every way a download ends.
struct ExistingCase {
  const char* name;
  bool choose_it;     // false: the user cancels the dialog
  bool fails;         // the transfer breaks off half-way
  std::string after;  // the file's content afterwards
  const char* status;
};

void PrintTo(const ExistingCase& c, std::ostream* out) { *out << c.name; }

const std::string Original = "ORIGINAL\n";

const ExistingCase kExistingCases[] = {
    {"Cancelled", false, false, Original, "Сохранение файла отменено"},
    {"FailedHalfWay", true, true, Original, "Не удалось сохранить файл report.txt: ошибка сети"},
    // The chooser has asked before it gives back an existing file.
    {"ReplacedAfterTheDialogsConfirmation", true, false, Content, "Файл report.txt сохранён"},
};

class ExistingFileTest : public DownloadTest, public ::testing::WithParamInterface<ExistingCase> {};

// A file that appears under the chosen name after the check that the name
// is free, before the download makes it: it is not the one the user agreed
// to replace, and stays as it is; the download fails as a disk error.
TEST_F(DownloadTest, FileAppearingUnderTheChosenNameMeanwhileIsLeftAsItIs) {
  const fs::path chosen = downloads_ / "report.txt";
  platform::SetReserveSeam([&](const std::string& path) { std::ofstream(path) << Original; });
  Go("/report");
  ASSERT_TRUE(WaitForQuestion());
  save_dialog_.Answer(chosen.string());
  EXPECT_TRUE(WaitFor([&] { return StatusText() == "Не удалось сохранить файл report.txt: ошибка записи на диск"; }))
      << StatusText();
  platform::SetReserveSeam(nullptr);
  platform::RunFor(std::chrono::milliseconds(300));
  EXPECT_EQ(ReadFile(chosen), Original);
  EXPECT_EQ(Listing(downloads_), std::vector<std::string>{"report.txt"});
}

TEST_P(ExistingFileTest, ExistingFileIsReplacedOnlyByAFinishedDownloadTheUserChose) {
  const ExistingCase& c = GetParam();
  std::ofstream(downloads_ / "report.txt") << Original;
  std::string body(200000, 'x');
  body.insert(0, Content);
  auto page = Attachment("report.txt", c.fails ? body : Content);
  page.cut_off = c.fails;
  server_.Add("/report", page);

  Go("/report");
  ASSERT_TRUE(WaitForQuestion());
  save_dialog_.Answer(c.choose_it ? std::optional<std::string>((downloads_ / "report.txt").string()) : std::nullopt);
  if (c.fails) {
    ASSERT_TRUE(WaitFor([&] { return StatusText().starts_with("Сохранение файла report.txt"); })) << StatusText();
    server_.DropHeldConnections();
  }
  ASSERT_TRUE(WaitFor([&] { return StatusText() == c.status; })) << StatusText();
  // No stand-in, no part file, no second copy.
  EXPECT_EQ(Listing(downloads_), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(ReadFile(downloads_ / "report.txt"), c.after);
}

INSTANTIATE_TEST_SUITE_P(Endings, ExistingFileTest, ::testing::ValuesIn(kExistingCases),
                         [](const auto& info) { return std::string(info.param.name); });

std::string Octal(fs::perms permissions) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(permissions & fs::perms::all));
  return text;
}

// A saved file gets the modes any new file in its folder gets under the
// user's mask as it is then, whatever mask the engine's network process (which
// writes it) was started with; also where it replaces a file of the user's.
TEST_F(DownloadTest, SavedFileGetsTheModesOfANewFileUnderTheUsersMask) {
  struct MaskCase {
    mode_t mask;
    bool replaces;
    fs::perms expected;
  };
  const MaskCase cases[] = {
      {022, false, fs::perms(0644)}, {027, false, fs::perms(0640)}, {002, false, fs::perms(0664)},
      {027, true, fs::perms(0640)},  {077, true, fs::perms(0600)},
  };
  struct RestoredMask {
    mode_t before = umask(022);
    ~RestoredMask() { umask(before); }
  } restored;
  std::size_t asked = 0;
  for (const MaskCase& c : cases) {
    const std::string name = "report-" + std::to_string(asked) + ".txt";
    SCOPED_TRACE(name);
    if (c.replaces) {
      std::ofstream(downloads_ / name) << Original;
      fs::permissions(downloads_ / name, fs::perms(0606));
    }
    server_.Add("/" + name, Attachment(name));
    umask(c.mask);
    Go("/" + name);
    ASSERT_TRUE(WaitForQuestion(++asked));
    save_dialog_.Answer((downloads_ / name).string());
    ASSERT_TRUE(WaitFor([&] { return StatusText() == "Файл " + name + " сохранён"; })) << StatusText();
    EXPECT_EQ(ReadFile(downloads_ / name), Content);
    EXPECT_EQ(Octal(fs::status(downloads_ / name).permissions()), Octal(c.expected));
  }
}

TEST_F(DownloadTest, TransferCutShortOfItsLengthIsAFailureAndLeavesNothingBehind) {
  auto page = Attachment("big.bin", std::string(300000, 'y'));
  page.cut_off = true;
  // The engine itself reports such a transfer as finished.
  page.close_announced = true;
  server_.Add("/big", page);
  Go("/big");
  ASSERT_TRUE(WaitForQuestion());
  save_dialog_.Answer((downloads_ / "big.bin").string());
  // Half of it has come when the transfer breaks off.
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Сохранение файла big.bin: 50 %"; })) << StatusText();
  server_.DropHeldConnections();
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Не удалось сохранить файл big.bin: ошибка сети"; }))
      << StatusText();
  EXPECT_TRUE(Listing(downloads_).empty());
}

// Pages that try to save files on their own. The script runs as the page
// loads, or at the user's one click in the page.
struct PageCase {
  const char* name;
  std::string body;  // the page's own markup and script
  bool clicked;      // the script waits for the user's click
  int fetches;       // how many of its frames the server answers
  int questions;     // how many save questions it gets
  int refused;       // how many downloads are refused without one
};

void PrintTo(const PageCase& c, std::ostream* out) { *out << c.name; }

// A link to a file, with the download attribute.
const std::string SetupLink = "<a id='a' href='/setup' download='setup.exe'>x</a>";

const PageCase kPageCases[] = {
    // <a download> clicked from script reaches the engine with no response
    // to decide on: it is asked about like any other, at the user's click.
    {"ScriptClickedDownloadLink", SetupLink + "<script>function run() { document.getElementById('a').click() }</script>",
     true, 0, 1, 0},
    // The typed address gave the page nothing to spend as it loads.
    {"ScriptClickedDownloadLinkOnLoad", SetupLink + "<script>document.getElementById('a').click()</script>", false, 0,
     0, 1},
    // A hidden frame whose answer is an attachment saves nothing, asks
    // nothing.
    {"HiddenFrameAttachment",
     "<iframe width='1' height='1' style='border:0' src='/evil'></iframe>"
     "<iframe width='1' height='1' style='border:0' src='/evil2'></iframe>",
     false, 2, 0, 0},
    // Two in a row: the second comes while the first is asked about.
    {"TwoScriptedDownloads",
     SetupLink + "<a id='b' href='/evil' download>y</a><script>function run() { document.getElementById('a').click();"
     " setTimeout(() => document.getElementById('b').click(), 200) }</script>",
     true, 0, 1, 1},
    // Asking again each time the user says no: one question per user action.
    {"AsksAgainAfterNo",
     SetupLink + "<script>function run() { let n = 0; const again = setInterval(() => {"
     "document.getElementById('a').click(); if (++n == 4) clearInterval(again) }, 300) }</script>",
     true, 0, 1, 3},
    // Sending itself to a file the engine cannot show, again and again.
    {"GoesToAnUnshownFileAgainAfterNo",
     "<script>function run() { let n = 0; const again = setInterval(() => {"
     "location.href = '/files/archive.zip'; if (++n == 4) clearInterval(again) }, 300) }</script>",
     true, 0, 1, 3},
};

class HostilePageTest : public DownloadTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(HostilePageTest, PageGetsAtMostOneQuestionAndWritesNothingWhenTheUserSaysNo) {
  const PageCase& c = GetParam();
  std::ofstream(downloads_ / "evil.desktop") << Original;
  server_.Add("/setup", Attachment("setup.exe"));
  server_.Add("/evil", Attachment("evil.desktop"));
  server_.Add("/evil2", Attachment(".profile"));
  server_.Add("/files/archive.zip", {"PK", "application/zip"});
  // The page-wide button is where the user clicks.
  server_.AddHtml("/hostile", "Hostile",
                  c.body + (c.clicked ? "<button " + PageWide + " onclick='run()'>Run</button>" : ""));
  LoadAndWait(server_.Url("/hostile"));
  if (c.clicked) testing_support::ClickWithPointer(Main().WebBrowser);
  // The user says no to each question at once, until the page has done all
  // it does.
  ASSERT_TRUE(WaitFor([&] {
    if (save_dialog_.Open()) save_dialog_.Answer(std::nullopt);
    int fetched = server_.RequestCount("/evil") + server_.RequestCount("/evil2");
    return fetched >= c.fetches && save_dialog_.asked.size() >= static_cast<std::size_t>(c.questions) &&
           refused_ >= c.refused;
  }));
  // A download the engine starts comes a moment after its answer: give one
  // the time to show, had it been let through.
  platform::RunFor(std::chrono::milliseconds(500));
  EXPECT_EQ(save_dialog_.asked.size(), static_cast<std::size_t>(c.questions));
  EXPECT_EQ(refused_, c.refused);
  if (save_dialog_.Open()) save_dialog_.Answer(std::nullopt);
  ASSERT_TRUE(WaitFor([&] { return !Busy(Main().WebBrowser); }));
  EXPECT_EQ(Listing(downloads_), std::vector<std::string>{"evil.desktop"});
  EXPECT_EQ(ReadFile(downloads_ / "evil.desktop"), Original);
  EXPECT_EQ(Listing(folder_), (std::vector<std::string>{"Repl.dat", "config", "Загрузки"}));
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePageTest, ::testing::ValuesIn(kPageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, RequestWhileTheQuestionIsOpenIsRefusedEvenAfterAUserAction) {
  // A page-wide button that starts a second download when clicked.
  server_.Add("/second", Attachment("second.txt"));
  server_.AddHtml("/button", "Button",
                  "<button " + PageWide + " onclick=\"location.href='/second'\">Save</button>");
  LoadAndWait(server_.Url("/button"));
  Go("/report");
  ASSERT_TRUE(WaitForQuestion());

  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/second") == 1; }));
  ASSERT_TRUE(WaitFor([&] { return refused_ == 1; }));
  EXPECT_EQ(refusal_text_, "Сохранение файла отклонено");
  EXPECT_EQ(save_dialog_.asked.size(), 1u);
  ASSERT_TRUE(save_dialog_.Open());

  save_dialog_.Answer((downloads_ / "report.txt").string());
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Файл report.txt сохранён"; })) << StatusText();
  EXPECT_EQ(Listing(downloads_), std::vector<std::string>{"report.txt"});

  // Once it is answered, the user's next click may ask again.
  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(WaitForQuestion(2));
  EXPECT_EQ(save_dialog_.asked[1].file_name, "second.txt");
}

TEST_F(DownloadTest, ContextMenusDownloadLinkedFileIsAskedAbout) {
  server_.Add("/files/notes.txt", Attachment("notes.txt"));
  server_.AddHtml("/links", "Links",
                  "<a href='/files/notes.txt' " + PageWide + ">notes</a>");
  LoadAndWait(server_.Url("/links"));
  // A right click on the link, then the menu's second item (after «Открыть
  // ссылку»).
  testing_support::RightClickWithPointer(Main().WebBrowser);
  GtkWidget* menu = nullptr;
  ASSERT_TRUE(WaitFor([&] {
    menu = GTK_WIDGET(testing_support::Toplevel({.window_type = GTK_WINDOW_POPUP}));
    return menu != nullptr;
  })) << "no context menu";
  ASSERT_TRUE(testing_support::Xdotool({"key", "Down", "Down", "Return"}));
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(save_dialog_.asked[0].file_name, "notes.txt");
  save_dialog_.Answer((downloads_ / "notes.txt").string());
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Файл notes.txt сохранён"; })) << StatusText();
  EXPECT_EQ(ReadFile(downloads_ / "notes.txt"), Content);
}

// Files the engine cannot show, sent as what they are and not as
// attachments: the page asked for becomes the same question, however the
// user asked for it; what the engine can show is shown.
struct UnshownCase {
  const char* name;
  std::string typed;     // the address typed, "" to click the page's link
  std::string question;  // the name offered, "" when the file is shown
};

void PrintTo(const UnshownCase& c, std::ostream* out) { *out << c.name; }

const UnshownCase kUnshownCases[] = {
    {"TypedZip", "/files/archive.zip", "archive.zip"},
    // The name the header gives wins over the address's.
    {"TypedDocxNamedByTheHeader", "/get?id=7", "отчёт.docx"},
    {"ClickedLink", "", "table.xlsx"},
    {"RedirectedToTheFile", "/moved", "plan.odt"},
    // A local file has no header: its type is read from its name and body.
    {"LocalZip", "file:archive.zip", "archive.zip"},
    {"ShownText", "/files/notes.txt", ""},
    {"ShownPicture", "/files/dot.png", ""},
};

// A picture of one pixel, as the toolkit writes it.
std::string Png() {
  g_autoptr(GdkPixbuf) pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 1, 1);
  gdk_pixbuf_fill(pixbuf, 0x336699ff);
  g_autofree gchar* data = nullptr;
  gsize size = 0;
  gdk_pixbuf_save_to_buffer(pixbuf, &data, &size, "png", nullptr, nullptr);
  return std::string(data, size);
}

class UnshownFileTest : public DownloadTest, public ::testing::WithParamInterface<UnshownCase> {};

TEST_P(UnshownFileTest, FileTheEngineCannotShowIsAskedAboutOnce) {
  const UnshownCase& c = GetParam();
  // The first bytes of an empty zip archive.
  const std::string zip("PK\x05\x06" + std::string(18, '\0'));
  server_.Add("/files/archive.zip", {zip, "application/zip"});
  server_.Add("/get", {zip, "application/vnd.openxmlformats-officedocument.wordprocessingml.document", 0,
                       {{"Content-Disposition", "inline; filename*=UTF-8''%D0%BE%D1%82%D1%87%D1%91%D1%82.docx"}}});
  server_.Add("/files/table.xlsx", {zip, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
  server_.Add("/files/plan.odt", {zip, "application/vnd.oasis.opendocument.text"});
  testing_support::TestServer::Page moved{"", "text/html", 0, {{"Location", "/files/plan.odt"}}};
  moved.status = 302;
  server_.Add("/moved", moved);
  server_.Add("/files/notes.txt", {"notes\n", "text/plain"});
  server_.Add("/files/dot.png", {Png(), "image/png"});
  server_.AddHtml("/link", "Link", "<a href='/files/table.xlsx' " + PageWide + ">table</a>");
  std::ofstream(folder_ / "archive.zip", std::ios::binary) << zip;

  if (c.typed.starts_with("file:")) {
    Main().ComboBox.SetText(Utf8ToAnsi((folder_ / c.typed.substr(5)).string()));
    Main().GoButton.Click();
  } else if (!c.typed.empty()) {
    Go(c.typed);
  } else {
    LoadAndWait(server_.Url("/link"));
    testing_support::ClickWithPointer(Main().WebBrowser);
  }
  if (c.question.empty()) {
    ASSERT_TRUE(WaitFor([&] { return !Busy(Main().WebBrowser) && StatusText() == "Выполнено" &&
                                     Main().WebBrowser.LocationName() != u"Page"; }))
        << StatusText();
    platform::RunFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(save_dialog_.asked.empty());
    EXPECT_EQ(refused_, 0);
    return;
  }
  ASSERT_TRUE(WaitForQuestion()) << "no question; the status line says " << StatusText();
  EXPECT_EQ(save_dialog_.asked[0].file_name, c.question);
  EXPECT_EQ(save_dialog_.asked[0].folder, downloads_.string());
  save_dialog_.Answer((downloads_ / c.question).string());
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Файл " + c.question + " сохранён"; })) << StatusText();
  EXPECT_EQ(ReadFile(downloads_ / c.question), zip);
  EXPECT_EQ(save_dialog_.asked.size(), 1u);
  EXPECT_EQ(refused_, 0);
}

INSTANTIATE_TEST_SUITE_P(Files, UnshownFileTest, ::testing::ValuesIn(kUnshownCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DownloadTest, WithoutADownloadFolderTheDialogOpensAtHome) {
  std::ofstream(folder_ / "config" / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << (folder_ / "gone").string() << "\"\n";
  g_reload_user_special_dirs_cache();
  Go("/report");
  ASSERT_TRUE(WaitForQuestion());
  EXPECT_EQ(save_dialog_.asked[0].folder, g_get_home_dir());
  save_dialog_.Answer(std::nullopt);
}

}  // namespace

// A server that sends a file for ever: Stop ends the download the page
// started and removes what was written; another page, by a new address,
// Back, Forward or Home, leaves it running but never under that page's
// status texts.
TEST_F(DownloadTest, EndlessDownloadEndsWithStopAndNeverWritesOverAnotherPagesStatus) {
  testing_support::TestServer::Page endless = Attachment("endless.bin", std::string(16 * 1024, 'x'));
  endless.endless = true;
  server_.Add("/endless", endless);
  server_.AddHtml("/other", "Other", "<p>Another page.</p>");
  // The engine writes beside the file until the end.
  auto size_of = [](const fs::path& file) {
    std::error_code error;
    std::uintmax_t size = fs::file_size(file.string() + ".wkdownload", error);
    return error ? std::uintmax_t(0) : size;
  };
  // Until the file has grown by a good deal more.
  auto grows = [&](const fs::path& file) {
    std::uintmax_t from = size_of(file);
    return WaitFor([&] { return size_of(file) > from + 128 * 1024; });
  };
  auto start = [&](const fs::path& file) {
    save_dialog_.asked.clear();
    Go("/endless");
    ASSERT_TRUE(WaitForQuestion());
    save_dialog_.Answer(file.string());
    ASSERT_TRUE(grows(file)) << StatusText();
  };
  const fs::path first = downloads_ / "endless.bin", second = downloads_ / "endless-2.bin";
  ASSERT_NO_FATAL_FAILURE(start(first));

  struct Away {
    const char* what;
    std::function<void()> go;
    std::string address;  // where it leads
  };
  const Away aways[] = {
      {"a new address", [&] { Go("/other"); }, server_.Url("/other")},
      {"Back", [&] { Main().BackButton.Click(); }, server_.Url("/page")},
      {"Forward", [&] { Main().DirButton.Click(); }, server_.Url("/other")},
      // The home page is on a port nobody serves: its error page is the
      // page that comes.
      {"Home", [&] { Main().HomeButton.Click(); }, settings::HomePageAddress},
  };
  for (const Away& away : aways) {
    SCOPED_TRACE(away.what);
    away.go();
    ASSERT_TRUE(WaitFor([&] {
      return !Busy(Main().WebBrowser) && WideToUtf8(LocationURL(Main().WebBrowser)) == away.address &&
             StatusText() == "Выполнено";
    })) << StatusText() << " at " << WideToUtf8(LocationURL(Main().WebBrowser));
    // The download goes on, and its news stays off the new page's line.
    ASSERT_TRUE(grows(first));
    EXPECT_EQ(StatusText(), "Выполнено");
    // Stop on this page leaves it running: this page did not start it.
    Main().StopButton.Click();
    ASSERT_TRUE(grows(first)) << "Stop ended another page's download";
    EXPECT_EQ(StatusText(), "Стоп");
  }

  // A download of the page on show: Stop ends it, and it alone.
  ASSERT_NO_FATAL_FAILURE(start(second));
  Main().StopButton.Click();
  ASSERT_TRUE(WaitFor([&] { return !fs::exists(second) && !fs::exists(second.string() + ".wkdownload"); }))
      << "Stop did not end the page's own download";
  EXPECT_TRUE(WaitFor([&] { return StatusText() == "Сохранение файла endless-2.bin остановлено"; })) << StatusText();
  EXPECT_TRUE(grows(first));
  EXPECT_EQ(Listing(downloads_), (std::vector<std::string>{"endless.bin", "endless.bin.wkdownload"}));
}
