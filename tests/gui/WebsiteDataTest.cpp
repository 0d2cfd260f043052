// Website data kept between runs: a cookie set in one run of the program is
// sent in the next, also when two copies ran at once on the same folders;
// folders that cannot be used leave the program running as before, with
// nothing written.
#include <gtk/gtk.h>
#include <signal.h>
#include <sys/stat.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Slow.h"

using namespace platform;
using testing_support::ChildProcess;
using testing_support::ProgramTest;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char Title[] = "Vantrel Intranet Trundel";
using testing_support::TestServer;

// The file mask this test's process, and the processes it starts, have
// while it lives: that of most users, unless named.
class UserMask {
 public:
  explicit UserMask(mode_t mask = 022) : before_(umask(mask)) {}
  ~UserMask() { umask(before_); }
  UserMask(const UserMask&) = delete;
  UserMask& operator=(const UserMask&) = delete;

 private:
  mode_t before_;
};

// The program's two folders under `base` (as the test sees it), and all
// that is in them but links.
std::vector<fs::path> EntriesOfTheProgramsFolders(const fs::path& base) {
  std::vector<fs::path> found;
  std::error_code error;
  for (const fs::path& folder : {base / "data" / "trundel", base / "cache" / "trundel"}) {
    found.push_back(folder);
    for (auto entry = fs::recursive_directory_iterator(folder, error); entry != fs::recursive_directory_iterator();
         entry.increment(error))
      if (!entry->is_symlink()) found.push_back(entry->path());
  }
  return found;
}

// Folders 0700, files of no use to the group or others.
void ExpectTheUsersAlone(const std::vector<fs::path>& entries) {
  for (const fs::path& entry : entries) {
    // A journal of the engine's databases comes and goes with each write:
    // one walked may be gone by now (its modes then read "unknown").
    std::error_code gone;
    const fs::file_status status = fs::symlink_status(entry, gone);
    if (status.type() == fs::file_type::not_found) continue;
    fs::perms permissions = status.permissions() & fs::perms::all;
    if (fs::is_directory(status))
      EXPECT_EQ(permissions, fs::perms(0700)) << entry << " is a folder open to others";
    else
      EXPECT_EQ(permissions & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
          << entry << " is open to others";
  }
}

// Copies of the built program on the test's display, under a window manager,
// with their data and cache folders in the test's folder.
class KeptWebsiteDataTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("remark\r\n");
    manager_ = std::make_unique<testing_support::WindowManager>(folder_);
    ASSERT_TRUE(manager_->Running()) << "openbox did not start";
    for (const char* name : {"a", "b"})
      server_.Add(std::string("/set-") + name,
                  {"<title>set</title>", "text/html; charset=utf-8", 0,
                   {{"Set-Cookie", std::string("kept_") + name + "=" + name + "; Max-Age=86400; Path=/"}}});
    server_.AddHtml("/echo", "echo");
  }
  void TearDown() override {
    ProgramTest::TearDown();
    manager_.reset();
  }

  std::unique_ptr<ChildProcess> StartCopy() {
    return std::make_unique<ChildProcess>(
        std::vector<std::string>{TRUNDEL_EXECUTABLE}, folder_, std::vector<std::string>{},
        std::vector<std::string>{"XDG_DATA_HOME=" + (folder_ / "data").string(),
                                 "XDG_CACHE_HOME=" + (folder_ / "cache").string()});
  }
  unsigned long WindowOf(ChildProcess& copy) {
    unsigned long window = 0;
    WaitFor([&] { return (window = testing_support::x11::FindWindowOf(copy.Pid(), Title)) != 0 || !copy.Running(); },
            60s);
    return window;
  }
  // Types the address into the copy's address box, as a user does, until
  // the server has the request. The address box has the focus at start; the
  // first keys may come before the window manager has given the window the
  // focus, and then they are typed again.
  void Visit(unsigned long window, const std::string& path) {
    int before = server_.RequestCount(path);
    for (int attempt = 0; attempt < 8; ++attempt) {
      testing_support::Xdotool({"windowactivate", "--sync", std::to_string(window)});
      testing_support::Xdotool({"key", "--window", "0", "ctrl+a", "BackSpace"});
      testing_support::Xdotool({"type", "--delay", "10", server_.Url(path)});
      testing_support::Xdotool({"key", "Return"});
      if (WaitFor([&] { return server_.RequestCount(path) > before; }, 8s)) return;
    }
    ADD_FAILURE() << "the copy never asked for " << path;
  }
  // Waits until the cookie is in the jar on disk (its file or the file's
  // journal): the server has the request a moment before the copy has its
  // answer and keeps the cookie, and a copy closed in between keeps nothing.
  // The copies' engines say on stderr why a write to the jar failed.
  ::testing::AssertionResult WaitUntilKept(const std::string& cookie,
                                           std::initializer_list<const ChildProcess*> copies) {
    const fs::path folder = folder_ / "data" / "trundel";
    auto jar = [&] {
      std::string found;
      std::error_code error;
      for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind("cookies.sqlite", 0) == 0)
          found += entry.path().filename().string() + (testing_support::ReadFile(entry.path()).find(cookie) !=
                                                                std::string::npos ? " (holds it) " : " ");
      return found;
    };
    return WaitFor("the cookie " + cookie + " kept on disk",
                   [&] { return jar().find("(holds it)") != std::string::npos; },
                   [&] {
                     std::string seen = "the jar's files: " + jar();
                     for (const ChildProcess* copy : copies) seen += "\nstderr of a copy: " + copy->Stderr();
                     return seen;
                   },
                   30s);
  }
  void Close(ChildProcess& copy, unsigned long window) {
    testing_support::x11::SendDeleteWindow(window);
    auto status = copy.WaitForExit(60s);
    ASSERT_TRUE(status.has_value()) << "the copy did not end";
    EXPECT_EQ(*status, 0) << copy.Stderr();
  }
  // Runs a copy that visits the echo page and returns the cookies it sent.
  std::string CookiesOfTheNextRun() {
    auto copy = StartCopy();
    unsigned long window = WindowOf(*copy);
    if (!window) {
      ADD_FAILURE() << "no window: " << copy->Stderr();
      return "";
    }
    Visit(window, "/echo");
    std::string cookies = server_.LastHeader("/echo", "Cookie");
    Close(*copy, window);
    return cookies;
  }
  // Another copy reading the jar at `jar` (as each does at its start) while a
  // copy keeps a cookie: the cookie still reaches the disk, and the next run.
  void KeepsACookieSetWhileAnotherCopyReadsTheJar(const fs::path& jar);

  std::unique_ptr<testing_support::WindowManager> manager_;
};
SLOW_SUITE(KeptWebsiteDataTest);

TEST_F(KeptWebsiteDataTest, ACookieSetInOneRunIsSentInTheNext) {
  auto first = StartCopy();
  unsigned long window = WindowOf(*first);
  ASSERT_NE(window, 0u) << first->Stderr();
  Visit(window, "/set-a");
  EXPECT_TRUE(WaitUntilKept("kept_a", {first.get()}));
  Close(*first, window);
  EXPECT_TRUE(fs::exists(folder_ / "data" / "trundel" / "cookies.sqlite"));
  EXPECT_TRUE(fs::exists(folder_ / "cache" / "trundel"));

  EXPECT_EQ(CookiesOfTheNextRun(), "kept_a=a");
}

TEST_F(KeptWebsiteDataTest, TwoCopiesRunningAtOnceBothKeepTheirCookies) {
  // Both are up before either sets anything.
  auto first = StartCopy();
  auto second = StartCopy();
  unsigned long first_window = WindowOf(*first);
  unsigned long second_window = WindowOf(*second);
  ASSERT_NE(first_window, 0u) << first->Stderr();
  ASSERT_NE(second_window, 0u) << second->Stderr();
  // One after the other: the engine's jar takes one writer at a time and
  // never retries, so two copies keeping a cookie in the same moment can
  // still lose one (a limit of the engine's jar, not reachable from here).
  Visit(first_window, "/set-a");
  EXPECT_TRUE(WaitUntilKept("kept_a", {first.get(), second.get()}));
  Visit(second_window, "/set-b");
  EXPECT_TRUE(WaitUntilKept("kept_b", {first.get(), second.get()}));
  // Each copy keeps its own cookie in its session (the other's reaches it
  // only at its next start: each reads the jar once).
  Visit(first_window, "/echo");
  EXPECT_NE(server_.LastHeader("/echo", "Cookie").find("kept_a=a"), std::string::npos);
  Close(*first, first_window);
  Close(*second, second_window);

  std::string cookies = CookiesOfTheNextRun();
  EXPECT_NE(cookies.find("kept_a=a"), std::string::npos) << cookies;
  EXPECT_NE(cookies.find("kept_b=b"), std::string::npos) << cookies;
}

// A read of the jar that has not ended, as a copy's network process makes
// at its start, in a child of the test: the test's own reads of the file
// would drop a lock of this process (closing any descriptor of a file drops
// the process's locks on it).
class JarReader {
 public:
  explicit JarReader(const fs::path& jar) {
    int ready[2], done[2];
    if (pipe(ready) != 0) return;
    if (pipe(done) != 0) {
      close(ready[0]);
      close(ready[1]);
      return;
    }
    child_ = fork();
    if (child_ == 0) {
      close(ready[0]);
      close(done[1]);
      sqlite3* database = nullptr;
      char reading = sqlite3_open_v2(jar.c_str(), &database, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                     sqlite3_exec(database, "BEGIN; SELECT count(*) FROM sqlite_master", nullptr, nullptr,
                                  nullptr) == SQLITE_OK;
      if (write(ready[1], &reading, 1) == 1) {
        char end;
        while (read(done[0], &end, 1) < 0 && errno == EINTR) {
        }
      }
      _exit(0);
    }
    close(ready[1]);
    close(done[0]);
    done_ = done[1];
    char reading = 0;
    reading_ = child_ > 0 && read(ready[0], &reading, 1) == 1 && reading;
    close(ready[0]);
  }
  ~JarReader() {
    if (done_ >= 0) close(done_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  bool Reading() const { return reading_; }

 private:
  pid_t child_ = -1;
  int done_ = -1;
  bool reading_ = false;
};

void KeptWebsiteDataTest::KeepsACookieSetWhileAnotherCopyReadsTheJar(const fs::path& jar) {
  auto copy = StartCopy();
  unsigned long window = WindowOf(*copy);
  ASSERT_NE(window, 0u) << copy->Stderr();
  Visit(window, "/echo");
  ASSERT_TRUE(WaitFor([&] { return fs::exists(jar); }, 30s)) << "the copy made no jar";
  {
    JarReader reader(jar);
    ASSERT_TRUE(reader.Reading()) << "the jar could not be read";
    Visit(window, "/set-a");
    EXPECT_TRUE(WaitUntilKept("kept_a", {copy.get()}));
  }
  Close(*copy, window);

  EXPECT_EQ(CookiesOfTheNextRun(), "kept_a=a");
}

TEST_F(KeptWebsiteDataTest, ACookieSetWhileAnotherCopyReadsTheJarIsKept) {
  KeepsACookieSetWhileAnotherCopyReadsTheJar(folder_ / "data" / "trundel" / "cookies.sqlite");
}

// A jar that an earlier run left in the rollback mode (the engine's own
// default) is put in write-ahead mode at the next start, as a new one is.
TEST_F(KeptWebsiteDataTest, AJarLeftInRollbackModeKeepsACookieSetWhileAnotherCopyReadsIt) {
  const fs::path jar = folder_ / "data" / "trundel" / "cookies.sqlite";
  fs::create_directories(jar.parent_path());
  fs::permissions(folder_ / "data" / "trundel", fs::perms::owner_all);
  sqlite3* database = nullptr;
  ASSERT_EQ(sqlite3_open(jar.c_str(), &database), SQLITE_OK);
  int made = sqlite3_exec(database, "PRAGMA journal_mode=DELETE; CREATE TABLE earlier (x)", nullptr, nullptr, nullptr);
  sqlite3_close(database);
  ASSERT_EQ(made, SQLITE_OK);
  // The header's write version: 1 in the rollback mode, 2 in write-ahead.
  ASSERT_EQ(testing_support::ReadFile(jar).substr(18, 2), std::string("\x01\x01", 2));

  KeepsACookieSetWhileAnotherCopyReadsTheJar(jar);
}

TEST_F(KeptWebsiteDataTest, ASignInServesItsRunOnlyAndItsPasswordReachesNoFile) {
  const std::string password = "Kx9-Tajna-5521";
  const std::string authorization = TestServer::BasicAuthorization("anna", password);
  TestServer::Page page;
  page.body = "<title>private</title>inside";
  page.headers = {{"Cache-Control", "max-age=3600"}};
  page.authorization = authorization;
  page.realm = "Архив";
  page.refused_body = "<title>refused</title>";
  server_.Add("/private", page);

  auto first = StartCopy();
  unsigned long window = WindowOf(*first);
  ASSERT_NE(window, 0u) << first->Stderr();
  Visit(window, "/private");
  unsigned long dialog = 0;
  ASSERT_TRUE(WaitFor([&] { return (dialog = testing_support::x11::FindWindowOf(first->Pid(), "Вход")) != 0; }, 30s))
      << "the copy showed no sign-in dialog";
  // The name has the focus; Enter in the password signs in.
  testing_support::Xdotool({"windowactivate", "--sync", std::to_string(dialog)});
  testing_support::Xdotool({"type", "--delay", "10", "anna"});
  testing_support::Xdotool({"key", "Tab"});
  testing_support::Xdotool({"type", "--delay", "10", password});
  testing_support::Xdotool({"key", "Return"});
  ASSERT_TRUE(WaitFor([&] { return server_.LastHeader("/private", "Authorization") == authorization; }, 30s))
      << "the typed name and password did not reach the server";
  Close(*first, window);

  // The next run asks again.
  auto second = StartCopy();
  window = WindowOf(*second);
  ASSERT_NE(window, 0u) << second->Stderr();
  Visit(window, "/private");
  EXPECT_TRUE(WaitFor([&] { return testing_support::x11::FindWindowOf(second->Pid(), "Вход") != 0; }, 30s))
      << "the password of the last run was used again";
  EXPECT_EQ(server_.LastHeader("/private", "Authorization"), "");
  second.reset();

  for (const char* folder : {"data", "cache"})
    for (const auto& entry : fs::recursive_directory_iterator(folder_ / folder)) {
      if (!entry.is_regular_file()) continue;
      std::string bytes = testing_support::ReadFile(entry.path());
      EXPECT_EQ(bytes.find(password), std::string::npos) << entry.path();
      EXPECT_EQ(bytes.find(authorization.substr(6)), std::string::npos) << entry.path();
    }
}

// The data folder there already, on a file system mounted read-only: made,
// but not writable even to root. The copy runs on, keeps nothing (its cache
// folder is not even made) and writes nothing.
TEST_F(KeptWebsiteDataTest, ADataFolderOnAReadOnlyFileSystemKeepsNothing) {
  fs::create_directories(folder_ / "data" / "trundel");
  // Private already: only the write check can find it unusable.
  fs::permissions(folder_ / "data" / "trundel", fs::perms(0700));
  ChildProcess copy({TRUNDEL_WITH_A_READ_ONLY_FOLDER, (folder_ / "data").string(), TRUNDEL_EXECUTABLE}, folder_, {},
                    {"XDG_DATA_HOME=" + (folder_ / "data").string(), "XDG_CACHE_HOME=" + (folder_ / "cache").string()});
  unsigned long window = WindowOf(copy);
  ASSERT_NE(window, 0u) << copy.Stderr();
  Visit(window, "/set-a");
  Visit(window, "/echo");
  // Cookies still serve the session.
  EXPECT_EQ(server_.LastHeader("/echo", "Cookie"), "kept_a=a");
  Close(copy, window);
  EXPECT_TRUE(fs::is_empty(folder_ / "data" / "trundel"));
  EXPECT_FALSE(fs::exists(folder_ / "cache" / "trundel")) << "the cache folder was used";
}

// Both folders on a file system that keeps no ACLs: the program runs on and
// keeps its data as before, and what the engine's network process writes
// is still the user's alone, the engine's processes being started with the
// private mask there.
TEST_F(KeptWebsiteDataTest, OnAFileSystemWithoutAclsTheEnginesFilesAreStillTheUsersAlone) {
  const fs::path plain = folder_ / "plain";
  fs::create_directories(plain);
  UserMask mask;
  server_.Add("/stored", {"<title>stored</title><script>localStorage.setItem('kept', 'yes')</script>",
                          "text/html; charset=utf-8", 0, {{"Cache-Control", "max-age=3600"}}});
  ChildProcess copy({TRUNDEL_WITH_A_FOLDER_WITHOUT_ACLS, plain.string(), TRUNDEL_EXECUTABLE}, folder_, {},
                    {"XDG_DATA_HOME=" + (plain / "data").string(), "XDG_CACHE_HOME=" + (plain / "cache").string()});
  unsigned long window = WindowOf(copy);
  if (!window && !copy.Running() && copy.WaitForExit(1s) == std::optional<int>(77)) GTEST_SKIP() << copy.Stderr();
  ASSERT_NE(window, 0u) << copy.Stderr();
  // The copy's own file system, as it sees it.
  const fs::path seen = fs::path("/proc") / std::to_string(copy.Pid()) / "root" / plain.relative_path();
  ASSERT_NE(setxattr(seen.c_str(), "user.probe", "1", 1, 0), 0) << "the folder keeps extended attributes";
  Visit(window, "/set-a");
  Visit(window, "/stored");
  auto entries = [&] { return EntriesOfTheProgramsFolders(seen); };
  auto written = [&](const fs::path& under, const std::string& name) {
    for (const fs::path& entry : entries())
      if (entry.string().rfind((seen / under).string(), 0) == 0 &&
          entry.filename().string().find(name) != std::string::npos && fs::is_regular_file(entry) &&
          fs::file_size(entry) > 0)
        return true;
    return false;
  };
  ASSERT_TRUE(WaitFor("the cookie, the storage and a cache record on the copy's file system",
                      [&] {
                        return written("data/trundel", "cookies.sqlite") &&
                               written("data/trundel", ".localstorage") && written("cache/trundel/WebKitCache", "");
                      },
                      [&] {
                        std::string found = copy.Stderr() + "\nfound: ";
                        for (const fs::path& entry : entries()) found += entry.string() + " ";
                        return found;
                      },
                      30s));
  ExpectTheUsersAlone(entries());
  Close(copy, window);
}

// Folders the program cannot use: it runs on, keeping nothing, and leaves no
// folder behind.
struct UnusableFolders {
  const char* name;
  // Relative paths are taken in the test's folder; "file" is a plain file.
  std::string data;
  std::string cache;
};

void PrintTo(const UnusableFolders& folders, std::ostream* out) { *out << folders.name; }

class UnusableFolderTest : public ProgramTest, public ::testing::WithParamInterface<UnusableFolders> {};

TEST_P(UnusableFolderTest, TheProgramRunsOnAndWritesNothing) {
  std::ofstream(folder_ / "file") << "not a folder";
  auto place = [&](const std::string& path) { return path[0] == '/' ? fs::path(path) : folder_ / path; };
  const fs::path data = place(GetParam().data), cache = place(GetParam().cache);
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  server_.Add("/set", {"<title>set</title>", "text/html; charset=utf-8", 0,
                       {{"Set-Cookie", "kept=1; Max-Age=86400; Path=/"}}});
  server_.AddHtml("/echo", "echo");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  // A folder where a file is, is not handed on as it is (the sandbox cannot
  // bind under it), so the check is that GLib read the test's settings.
  ASSERT_NE(fs::path(g_get_user_data_dir()), fs::path(g_get_home_dir()) / ".local/share")
      << "the folder was read before the test set it";

  // Cookies still work for the session.
  LoadAndWait(server_.Url("/set"));
  LoadAndWait(server_.Url("/echo"));
  EXPECT_EQ(server_.LastHeader("/echo", "Cookie"), "kept=1");
  EXPECT_EQ(StatusText(), "Выполнено");

  for (const fs::path& folder : {data, cache}) {
    EXPECT_FALSE(fs::exists(folder / "trundel")) << folder;
    // The folders above the program's own go again too, if it made them.
    // The toolkit's settings backend (dconf) keeps a file of its own in the
    // cache folder whatever the program does, and so does the accessibility
    // bus (at-spi) where a session bus starts it: not the program's to judge.
    if (folder.parent_path() == folder_ && fs::is_directory(folder))
      for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename() != "dconf" && entry.path().filename() != "at-spi")
          ADD_FAILURE() << entry.path() << " was left";
  }
}

INSTANTIATE_TEST_SUITE_P(
    , UnusableFolderTest,
    ::testing::Values(UnusableFolders{"DataFolderIsAFile", "file", "cache"},
                      UnusableFolders{"CacheUnderAFile", "data", "file/cache"},
                      UnusableFolders{"CacheOnAReadOnlyFileSystem", "data/deeper", "/proc/trundel-cache"},
                      UnusableFolders{"DataOnAReadOnlyFileSystem", "/proc/trundel-data", "cache"}),
    [](const ::testing::TestParamInfo<UnusableFolders>& info) { return std::string(info.param.name); });

// The folders are the user's alone, also where they were there before with
// looser modes, and so is everything the engine writes in them.
class PrivateFolderTest : public ProgramTest {};

TEST_F(PrivateFolderTest, FoldersMadeLooseBeforehandAreTightenedAndTheEnginesFilesAreTheUsersAlone) {
  const fs::path data = folder_ / "data", cache = folder_ / "cache";
  for (const fs::path& folder : {data / "trundel", cache / "trundel"}) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms(0755));
  }
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  server_.Add("/set", {"<title>set</title><script>localStorage.setItem('kept', 'yes')</script>",
                       "text/html; charset=utf-8", 0,
                       {{"Set-Cookie", "kept=1; Max-Age=86400; Path=/"}, {"Cache-Control", "max-age=3600"}}});
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  ASSERT_EQ(fs::path(g_get_user_data_dir()), data) << "the folder was read before the test set it";
  for (const fs::path& folder : {data / "trundel", cache / "trundel"})
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms(0700)) << folder;

  LoadAndWait(server_.Url("/set"));
  // The engine writes the jar and the storage a little after the page.
  auto written = [&](const char* name) {
    for (const auto& entry : fs::recursive_directory_iterator(data))
      if (entry.path().filename().string().find(name) != std::string::npos && entry.is_regular_file() &&
          fs::file_size(entry.path()) > 0)
        return true;
    return false;
  };
  ASSERT_TRUE(WaitFor([&] { return written("cookies.sqlite") && written(".localstorage"); }, 30s))
      << "the engine kept no cookie or no local storage: " << [&] {
           std::string found;
           for (const auto& entry : fs::recursive_directory_iterator(data)) found += entry.path().string() + " ";
           return found;
         }();
  int seen = 0;
  // The program's folders; the toolkit and the accessibility bus keep files
  // of their own beside them, not the program's to judge.
  for (const fs::path& folder : {data / "trundel", cache / "trundel"})
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      if (entry.is_symlink()) continue;
      ++seen;
      EXPECT_EQ(entry.status().permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
          << entry.path() << " is open to others";
    }
  EXPECT_GT(seen, 4) << "the engine wrote next to nothing";
}

// Folders an earlier run made inside the program's folders, before they
// kept their files private themselves: what the engine makes in them now is
// the user's alone too, with the user's ordinary mask in force. What is in
// them already stays as it was.
TEST_F(PrivateFolderTest, WhatTheEngineMakesInFoldersOfAnEarlierRunIsTheUsersAlone) {
  const fs::path data = folder_ / "data", cache = folder_ / "cache";
  const fs::path storage = data / "trundel" / "localstorage";
  fs::create_directories(storage);
  fs::create_directories(cache / "trundel");
  fs::permissions(storage, fs::perms(0755));
  std::ofstream(storage / "earlier.txt") << "kept";
  fs::permissions(storage / "earlier.txt", fs::perms(0644));
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  UserMask mask;
  server_.Add("/set", {"<title>set</title><script>localStorage.setItem('kept', 'yes')</script>"});
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  ASSERT_EQ(fs::path(g_get_user_data_dir()), data) << "the folder was read before the test set it";

  LoadAndWait(server_.Url("/set"));
  auto made = [&] {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(storage))
      if (entry.path().filename().string().find(".localstorage") != std::string::npos) found.push_back(entry.path());
    return found;
  };
  ASSERT_TRUE(WaitFor("the storage written in the earlier run's folder", [&] { return !made().empty(); },
                      [&] {
                        std::string found;
                        for (const auto& entry : fs::recursive_directory_iterator(data))
                          found += entry.path().string() + " ";
                        return found;
                      },
                      30s));
  for (const fs::path& file : made()) {
    // The storage's journal comes and goes with each of its writes.
    std::error_code gone;
    fs::file_status status = fs::symlink_status(file, gone);
    if (status.type() == fs::file_type::not_found) continue;
    EXPECT_EQ(status.permissions() & (fs::perms::group_all | fs::perms::others_all), fs::perms::none)
        << file << " is open to others";
  }
  EXPECT_EQ(fs::status(storage / "earlier.txt").permissions() & fs::perms::all, fs::perms(0644));
  EXPECT_EQ(testing_support::ReadFile(storage / "earlier.txt"), "kept");
}

// Every file and folder the engine makes in the folders is the user's
// alone, also what a network process the engine started again after the
// first one died makes, with the user's ordinary mask in force then. On the
// disk's file system and on tmpfs.
struct DataPlace {
  const char* name;
  const char* root;  // where the test's base folders go
};

void PrintTo(const DataPlace& place, std::ostream* out) { *out << place.name; }

class RestartedNetworkProcessTest : public ProgramTest, public ::testing::WithParamInterface<DataPlace> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (!fs::is_directory(GetParam().root)) GTEST_SKIP() << "no " << GetParam().root << " here";
    std::string pattern = std::string(GetParam().root) + "/trundel-data-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << GetParam().root;
    base_ = pattern;
  }
  void TearDown() override {
    ProgramTest::TearDown();
    // The network process would go on writing a moment after the folder is
    // removed, and make it again.
    for (pid_t network : testing_support::NetworkProcesses()) kill(network, SIGKILL);
    WaitFor("the network process gone", [] { return testing_support::NetworkProcesses().empty(); });
    std::error_code ignored;
    if (!base_.empty()) fs::remove_all(base_, ignored);
  }

  std::vector<fs::path> Entries() const { return EntriesOfTheProgramsFolders(base_); }

  fs::path base_;
  UserMask mask_;
};

TEST_P(RestartedNetworkProcessTest, WhatARestartedNetworkProcessWritesIsTheUsersAlone) {
  const fs::path data = base_ / "data", cache = base_ / "cache";
  setenv("XDG_DATA_HOME", data.c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  // The second page is of another origin (localhost, not 127.0.0.1): its
  // storage and its cache records go into folders and files of their own,
  // which only the new network process makes.
  const auto page = [](const char* item) {
    return TestServer::Page{std::string("<title>") + item + "</title><script>localStorage.setItem('" + item +
                                "', 'yes')</script>",
                            "text/html; charset=utf-8",
                            0,
                            {{"Set-Cookie", std::string(item) + "=1; Max-Age=86400; Path=/"},
                             {"Cache-Control", "max-age=3600"}}};
  };
  server_.Add("/first", page("first"));
  server_.Add("/second", page("second"));
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  ASSERT_EQ(fs::path(g_get_user_data_dir()), data) << "the folder was read before the test set it";

  LoadAndWait(server_.Url("/first"));
  // The engine writes the jar, the storage and the cache a little after the
  // page.
  auto files = [&] {
    std::vector<fs::path> found;
    for (const fs::path& entry : Entries())
      if (fs::is_regular_file(entry) && fs::file_size(entry) > 0) found.push_back(entry);
    return found;
  };
  auto listing = [&] {
    std::string text;
    for (const fs::path& entry : Entries()) text += entry.string() + " ";
    return text;
  };
  auto under = [&](const std::vector<fs::path>& found, const fs::path& folder) {
    return std::any_of(found.begin(), found.end(),
                       [&](const fs::path& file) { return file.string().rfind(folder.string() + "/", 0) == 0; });
  };
  ASSERT_TRUE(WaitFor("the first page's cookie, storage and cache on disk",
                      [&] {
                        std::vector<fs::path> found = files();
                        return under(found, data / "trundel") && under(found, cache / "trundel") &&
                               std::any_of(found.begin(), found.end(), [](const fs::path& file) {
                                 return file.filename().string().find("localstorage") != std::string::npos;
                               });
                      },
                      listing, 30s));
  const std::vector<fs::path> before = Entries();

  std::vector<pid_t> network = testing_support::NetworkProcesses();
  ASSERT_EQ(network.size(), 1u) << "not one network process of the program's";
  const pid_t first = network.front();
  ASSERT_EQ(kill(first, SIGKILL), 0);
  ASSERT_TRUE(WaitFor("the network process gone",
                      [&] { return testing_support::NetworkProcesses() != std::vector<pid_t>{first}; }));

  // A load the web process starts before it has heard of the crash is lost
  // with the old connection: the page it was on stays, or the new address
  // shows an empty page. Asked again until the page is there.
  const std::string second = "http://localhost:" + std::to_string(server_.Port()) + "/second";
  auto shown = [&] {
    return WideToUtf8(LocationURL(Main().WebBrowser)) == second && Main().WebBrowser.LocationName() == u"second";
  };
  for (int attempt = 0; attempt < 5 && !shown(); ++attempt) {
    LoadAndWait(second);
    WaitFor(shown, 5s);
  }
  ASSERT_TRUE(shown()) << ProgramState();
  network = testing_support::NetworkProcesses();
  ASSERT_EQ(network.size(), 1u);
  ASSERT_NE(network.front(), first) << "the engine started no new network process";
  // The new process's own files: the new origin's storage and cache record.
  auto made_since = [&] {
    std::vector<fs::path> made;
    for (const fs::path& file : files())
      if (std::find(before.begin(), before.end(), file) == before.end()) made.push_back(file);
    return made;
  };
  ASSERT_TRUE(WaitFor("the second page's storage and cache on disk, in files of their own",
                      [&] {
                        std::vector<fs::path> made = made_since();
                        return under(made, data / "trundel") && under(made, cache / "trundel");
                      },
                      listing, 30s));

  ExpectTheUsersAlone(Entries());
}

INSTANTIATE_TEST_SUITE_P(, RestartedNetworkProcessTest,
                         ::testing::Values(DataPlace{"OnTheDisk", "/tmp"}, DataPlace{"OnTmpfs", "/dev/shm"}),
                         [](const ::testing::TestParamInfo<DataPlace>& info) { return std::string(info.param.name); });

// A relative base folder is ignored as the XDG rules say: the default under
// the home is taken instead, and nothing is made relative to the folder the
// program started in.
TEST_F(PrivateFolderTest, ARelativeBaseFolderIsIgnoredForTheDefaultUnderTheHome) {
  const fs::path home = folder_ / "home";
  fs::create_directories(home);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", "relative-data", 1);
  setenv("XDG_CACHE_HOME", "relative-cache", 1);
  server_.Add("/set", {"<title>set</title>", "text/html; charset=utf-8", 0,
                       {{"Set-Cookie", "kept=1; Max-Age=86400; Path=/"}}});
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  ASSERT_EQ(fs::path(g_get_home_dir()), home) << "the home was read before the test set it";
  LoadAndWait(server_.Url("/set"));
  EXPECT_TRUE(WaitFor([&] { return fs::exists(home / ".local/share/trundel/cookies.sqlite"); }, 30s))
      << "the cookie was not kept under the home";
  EXPECT_TRUE(fs::is_directory(home / ".cache/trundel"));
  EXPECT_FALSE(fs::exists(folder_ / "relative-data"));
  EXPECT_FALSE(fs::exists(folder_ / "relative-cache"));
}

}  // namespace
