// The engine's web processes run in its sandbox, the program's own and that
// of a second copy (New window) alike: a mount namespace of their own, in
// which the user's home is not there, while local pages still load whole.
#include <glib.h>
#include <gtk/gtk.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/support/gobject_ptr.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ChildProcess;
using testing_support::ProgramTest;
using testing_support::WebProcesses;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string MountNamespace(pid_t pid) {
  std::error_code error;
  return fs::read_symlink("/proc/" + std::to_string(pid) + "/ns/mnt", error).string();
}

// A folder of the test's own in the user's real home (not under /tmp, which
// the sandbox replaces with an empty one anyway), with a secret in it.
class HomeSecret {
 public:
  HomeSecret() {
    std::string pattern = std::string(g_get_home_dir()) + "/.trundel-sandbox-test-XXXXXX";
    folder_ = g_mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    std::ofstream(File()) << "the user's secret";
  }
  ~HomeSecret() {
    std::error_code ignored;
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
  }
  fs::path File() const { return folder_ / "secret.txt"; }

 private:
  fs::path folder_;
};

// What a web process's own view of the file system shows of the secret:
// the file system as the process sees it is under /proc/<pid>/root.
void ExpectConfined(pid_t web, const HomeSecret& secret) {
  const fs::path root = "/proc/" + std::to_string(web) + "/root";
  EXPECT_NE(MountNamespace(web), MountNamespace(getpid())) << "web process " << web << " shares the program's mounts";
  // The view is readable (the engine's libraries are there), so an absent
  // secret is absent for the process, not unreadable to the test.
  EXPECT_TRUE(fs::exists(root / "usr/lib")) << root;
  ASSERT_TRUE(fs::exists(fs::path("/proc/self/root") / secret.File().relative_path()));
  EXPECT_FALSE(fs::exists(root / secret.File().relative_path())) << "web process " << web << " sees " << secret.File();
}

class SandboxTest : public ProgramTest {};

gboolean PickFile(WebKitWebView*, WebKitFileChooserRequest* request, gpointer file) {
  const char* files[] = {static_cast<const std::string*>(file)->c_str(), nullptr};
  webkit_file_chooser_request_select_files(request, files);
  return TRUE;
}

TEST_F(SandboxTest, TheWebProcessSeesNoneOfTheHomeWhileALocalPageLoadsItsPictureAndStyleSheet) {
  HomeSecret secret;
  const fs::path site = folder_ / "site";
  fs::create_directories(site);
  std::ofstream(site / "page.html") << "<!DOCTYPE html><html><head><title>Local</title>"
                                       "<link rel=stylesheet href=look.css></head>"
                                       "<body><img id=dot src=dot.png></body></html>";
  std::ofstream(site / "look.css") << "body { background-color: rgb(0, 128, 0); }";
  // A 1 × 1 PNG.
  static const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0xf8, 0x0f, 0x00, 0x01, 0x01, 0x01, 0x00, 0x1b, 0xb6,
      0xee, 0x56, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  std::ofstream(site / "dot.png", std::ios::binary).write(reinterpret_cast<const char*>(png), sizeof png);
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();

  LoadAndWait("file://" + (site / "page.html").string());
  // The picture may still be decoded on a busy machine when the load ends.
  auto drawn = [&] {
    return testing_support::EvaluateInPage(
        Main().WebBrowser,
        "document.getElementById('dot').naturalWidth + ' ' + getComputedStyle(document.body).backgroundColor");
  };
  EXPECT_TRUE(WaitFor("the page's picture and style sheet", [&] { return drawn() == "1 rgb(0, 128, 0)"; },
                      [&] { return "the page reads «" + drawn() + "»"; }));

  std::vector<pid_t> webs = WebProcesses();
  ASSERT_FALSE(webs.empty()) << "no web process";
  for (pid_t web : webs) ExpectConfined(web, secret);
}

TEST_F(SandboxTest, ASecondCopysWebProcessIsConfinedToo) {
  HomeSecret secret;
  WriteRemarkFile("remark\r\n");
  ChildProcess copy({TRUNDEL_EXECUTABLE}, folder_, {},
                    {"XDG_DATA_HOME=" + (folder_ / "data").string(), "XDG_CACHE_HOME=" + (folder_ / "cache").string()});
  std::vector<pid_t> webs;
  // The copy starts its spare view's web process while it builds its window.
  ASSERT_TRUE(WaitFor([&] { return !(webs = WebProcesses(copy.Pid())).empty() || !copy.Running(); }, 60s));
  ASSERT_FALSE(webs.empty()) << "the copy started no web process: " << copy.Stderr();
  for (pid_t web : webs) ExpectConfined(web, secret);
}

// A file chosen for a page's file field, from a folder the web process does
// not see: the page still reads it (the engine's network process reads
// chosen files for the page), as an upload does.
TEST_F(SandboxTest, AFileChosenForAFileFieldReachesThePageFromOutsideTheSandbox) {
  HomeSecret chosen;
  server_.AddHtml("/upload", "upload",
                  "<input type=file id=f style='position:absolute;left:0;top:0;width:300px;height:60px'>"
                  "<script>document.getElementById('f').onchange = e => "
                  "e.target.files[0].text().then(t => document.title = 'read: ' + t)</script>");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/upload"));
  // Stands in for the user's pick in the chooser the engine would open.
  const std::string file = chosen.File().string();
  gulong answer = g_signal_connect(WidgetOf(Main().WebBrowser), "run-file-chooser", G_CALLBACK(PickFile),
                                   const_cast<std::string*>(&file));
  testing_support::ClickWithPointer(WidgetOf(Main().WebBrowser), 100, 30);
  EXPECT_TRUE(WaitFor([&] { return WideToUtf8(Main().WebBrowser.LocationName()) == "read: the user's secret"; }))
      << "the page has: " << WideToUtf8(Main().WebBrowser.LocationName());
  g_signal_handler_disconnect(WidgetOf(Main().WebBrowser), answer);
  // And the web process that read it still does not see it.
  for (pid_t web : WebProcesses()) ExpectConfined(web, chosen);
}

// A page printed to a file in a folder the web process does not see: the
// engine's print path (as after its print dialog) still writes the file,
// and the file holds the page's own text.
TEST_F(SandboxTest, APagePrintsToAFileOutsideTheSandbox) {
  HomeSecret place;
  const fs::path out = place.File().parent_path() / "page.pdf";
  server_.AddHtml("/printed", "printed", "<p>На бумагу: trundel-printed-page</p>");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/printed"));

  auto settings = GObjectPtr<GtkPrintSettings>::Adopt(gtk_print_settings_new());
  // The toolkit names its file printer in the user's language.
  gtk_print_settings_set_printer(settings.get(), g_dgettext("gtk30", "Print to File"));
  const std::string uri = "file://" + out.string();
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  auto operation = GObjectPtr<WebKitPrintOperation>::Adopt(webkit_print_operation_new(ViewOf(Main().WebBrowser)));
  webkit_print_operation_set_print_settings(operation.get(), settings.get());
  struct Outcome {
    bool finished = false;
    std::string failure;
  } outcome;
  g_signal_connect(operation.get(), "finished",
                   G_CALLBACK(+[](WebKitPrintOperation*, gpointer data) { static_cast<Outcome*>(data)->finished = true; }),
                   &outcome);
  g_signal_connect(operation.get(), "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer data) {
                     static_cast<Outcome*>(data)->failure = error ? error->message : "failed";
                   }),
                   &outcome);
  webkit_print_operation_print(operation.get());
  ASSERT_TRUE(WaitFor([&] { return outcome.finished || !outcome.failure.empty(); }, 60s)) << "printing never ended";
  EXPECT_EQ(outcome.failure, "");
  ASSERT_EQ(testing_support::ReadFile(out).substr(0, 5), "%PDF-") << out;
  // The file holds the page itself, its text drawn in the page's fonts.
  ChildProcess text({"pdftotext", "-enc", "UTF-8", out.string(), "-"}, folder_);
  ASSERT_EQ(text.WaitForExit(30s), 0) << text.Stderr();
  EXPECT_NE(text.Stdout().find("На бумагу: trundel-printed-page"), std::string::npos) << text.Stdout();
  // The folder printed into is one the web process cannot see.
  std::vector<pid_t> webs = WebProcesses();
  ASSERT_FALSE(webs.empty()) << "no web process";
  for (pid_t web : webs) ExpectConfined(web, place);
}

// Where user namespaces are switched off, bwrap cannot start a web process
// and the engine would end the program from inside (SIGTRAP). The program
// finds it out first and says why, on stderr and in the box of a failed
// start, before any web process starts; the engine's own switch for pages
// without the sandbox lets it run, and it says so.
struct NoUserNamespaces {
  const char* name;
  std::vector<std::string> set;
  bool runs;
  const char* said;
};

void PrintTo(const NoUserNamespaces& run, std::ostream* out) { *out << run.name; }

class NoUserNamespacesTest : public ProgramTest, public ::testing::WithParamInterface<NoUserNamespaces> {};

TEST_P(NoUserNamespacesTest, TheProgramSaysWhyInItsBoxAndOnStderr) {
  // A folder "nobody" may use, with a copy of the program it may run.
  const fs::path home = folder_ / "nobody";
  fs::create_directories(home);
  fs::permissions(folder_, fs::perms(0755));
  fs::copy_file(TRUNDEL_EXECUTABLE, home / "trundel");
  std::ofstream(home / "Repl.dat") << "remark\r\n";
  for (const fs::path& path : {home, home / "trundel", home / "Repl.dat"}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  ChildProcess run({TRUNDEL_WITHOUT_USER_NAMESPACES, home.string(), (home / "trundel").string()}, folder_,
                   {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}, GetParam().set);
  // Some machines (a container without user namespaces, a read-only
  // /proc/sys) cannot make the namespace that takes them away: nothing to
  // try there.
  auto unsupported = [&] {
    auto status = run.Running() ? std::optional<int>() : run.WaitForExit(1s);
    return status && *status == 77;
  };
  if (GetParam().runs) {
    // Its pages' web process is up, and the program with it.
    EXPECT_TRUE(WaitFor([&] { return !WebProcesses(run.Pid()).empty() || !run.Running(); }, 60s));
    if (unsupported()) GTEST_SKIP() << run.Stderr();
    EXPECT_TRUE(run.Running()) << run.Stderr();
  } else {
    // Said in the box of a failed start as well, for a user who started it
    // from the desktop's menu; the program ends when the box is closed.
    // The program runs as the child of the stand-in that took the
    // namespaces away.
    auto program = [&] {
      pid_t pid = 0;
      std::ifstream(std::filesystem::path("/proc") / std::to_string(run.Pid()) / "task" / std::to_string(run.Pid()) /
                    "children") >> pid;
      return pid;
    };
    unsigned long box = 0;
    ASSERT_TRUE(WaitFor([&] {
      return (box = testing_support::x11::FindWindowOf(program(), "Application Error")) != 0 || !run.Running();
    }, 60s));
    if (!box && unsupported()) GTEST_SKIP() << run.Stderr();
    ASSERT_NE(box, 0u) << "no box of a failed start: " << run.Stderr();
    EXPECT_TRUE(WebProcesses(run.Pid()).empty()) << "a web process was started unconfined";
    testing_support::Xdotool({"windowfocus", "--sync", std::to_string(box)});
    testing_support::Xdotool({"key", "--window", std::to_string(box), "Return"});
    auto status = run.WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "the program did not end with its box";
    EXPECT_EQ(*status, 1) << "not the program's own failure: " << run.Stderr();
  }
  EXPECT_NE(run.Stderr().find(GetParam().said), std::string::npos) << run.Stderr();
}

INSTANTIATE_TEST_SUITE_P(
    , NoUserNamespacesTest,
    ::testing::Values(NoUserNamespaces{"Refused", {}, false, "пространства имён пользователей"},
                      NoUserNamespaces{"RunsUnconfinedWhenTheUserSaysSo",
                                       {"WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"}, true,
                                       "без песочницы движка"}),
    [](const ::testing::TestParamInfo<NoUserNamespaces>& info) { return std::string(info.param.name); });

}  // namespace
