#include "platform/web/web_context.h"

#include <endian.h>
#include <ftw.h>
#include <glib/gstdio.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sqlite3.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/utsname.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/errors.h"
#include "platform/support/gobject_ptr.h"
#include "platform/text.h"

namespace platform::internal {
namespace {

constexpr char FolderName[] = "trundel";
constexpr char CookieFile[] = "cookies.sqlite";

// A folder's default ACL in the kernel's form (little-endian): the owner
// all, the group and others nothing. The kernel gives what is made in such a
// folder the modes it is made with, cut to these, in place of the maker's
// umask (files 0600, folders 0700), and a folder made in it inherits the
// default ACL. It holds for every process, whatever its umask: the engine
// starts a new network process when one crashes or is killed, with the
// program's ordinary umask in force then. No mask entry: with one, the kernel
// would store an access ACL on every file made; without, a file's ACL equals
// its modes and none is stored.
constexpr char DefaultAclName[] = "system.posix_acl_default";

struct OwnerAloneAcl {
  posix_acl_xattr_header header;
  std::array<posix_acl_xattr_entry, 3> entries;
};
static_assert(sizeof(OwnerAloneAcl) == sizeof(posix_acl_xattr_header) + 3 * sizeof(posix_acl_xattr_entry));

OwnerAloneAcl OwnerAlone() {
  const auto entry = [](int tag, int permissions) {
    return posix_acl_xattr_entry{htole16(tag), htole16(permissions), htole32(static_cast<__u32>(ACL_UNDEFINED_ID))};
  };
  return {{htole32(POSIX_ACL_XATTR_VERSION)},
          {entry(ACL_USER_OBJ, ACL_READ | ACL_WRITE | ACL_EXECUTE), entry(ACL_GROUP_OBJ, 0), entry(ACL_OTHER, 0)}};
}

bool HasOwnerAloneDefault(const char* path) {
  const OwnerAloneAcl wanted = OwnerAlone();
  OwnerAloneAcl found{};
  return lgetxattr(path, DefaultAclName, &found, sizeof found) == static_cast<ssize_t>(sizeof found) &&
         std::memcmp(&found, &wanted, sizeof found) == 0;
}

// False where the file system keeps no ACLs (EOPNOTSUPP: ramfs, some
// network and FUSE file systems), or the folder is not the user's.
bool SetOwnerAloneDefault(const char* path) {
  const OwnerAloneAcl acl = OwnerAlone();
  return lsetxattr(path, DefaultAclName, &acl, sizeof acl, 0) == 0;
}

int SetOwnerAloneDefaultOnFolder(const char* path, const struct stat*, int kind, FTW*) {
  if (kind == FTW_D) SetOwnerAloneDefault(path);
  return 0;
}

// Whether what is made in the folder from now on, at any depth, is the
// owner's alone through its default ACL. A folder that has it had it from
// its first run on such a file system, and the folders made in it since
// inherited it; one that has not (made by an earlier version, restored from
// a backup) is given it, with every folder in it, for the engine goes on
// writing into those (its cache's record folders). The modes of what is
// there already stay as they are: the folder's 0700 keeps others out.
bool MakesPrivateFiles(const char* path) {
  if (HasOwnerAloneDefault(path)) return true;
  if (!SetOwnerAloneDefault(path)) return false;
  nftw(path, SetOwnerAloneDefaultOnFolder, 16, FTW_PHYS | FTW_MOUNT);
  return true;
}

// A folder found with looser modes (a restored backup, a `mkdir -p`) is
// made the user's alone; what is in it then stays out of others' reach
// whatever its own modes.
bool KeepPrivate(const char* path) {
  GStatBuf status;
  if (g_lstat(path, &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  return (status.st_mode & 077) == 0 || g_chmod(path, 0700) == 0;
}

// True when the file at `path` is an SQLite database in write-ahead mode:
// its header's write and read versions (bytes 18 and 19) are 2 then.
bool WriteAheadAlready(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (!file) return false;
  unsigned char header[20] = {};
  bool read = std::fread(header, 1, sizeof header, file) == sizeof header;
  std::fclose(file);
  return read && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2 && header[19] == 2;
}

// Puts the cookie jar at `path` in write-ahead mode, made if missing; the
// mode is kept in the file. The engine's jar (libsoup's) sets no busy
// timeout and never retries: in the default rollback mode a write while
// another copy's network process reads the file (as it does at its start)
// fails with "database is locked", and that cookie never reaches the disk.
// In write-ahead mode readers and the writer do not block each other. This
// connection waits for a copy that holds the file just now. A jar already in
// that mode, as after the first run, is only looked at: opening it costs a
// millisecond and more of every start, before the first web process starts.
void KeepJarWriteAhead(const char* path) {
  if (WriteAheadAlready(path)) return;
  sqlite3* raw = nullptr;
  int opened = sqlite3_open_v2(path, &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> database(raw, &sqlite3_close);
  if (opened != SQLITE_OK) return;  // the engine then says why on its own
  sqlite3_busy_timeout(database.get(), 5000);
  sqlite3_exec(database.get(), "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

// The program's folder under `parent`, made if need be, or empty when it
// cannot be used. A folder the user may not write to says so here, even to
// root on a read-only file system.
std::string UsableFolder(const char* parent, std::vector<std::string>& made) {
  if (!parent || !g_path_is_absolute(parent)) return {};
  GCharPtr path(g_build_filename(parent, FolderName, nullptr));
  if (!MakeWebsiteFolder(path.get(), made) || g_access(path.get(), W_OK | X_OK) != 0 || !KeepPrivate(path.get()))
    return {};
  return path.get();
}

// The user's own folder under the system's temporary folder, for what
// belongs in a session's runtime folder where the session has none: made
// 0700, or taken as it is only when it is a folder (not a link) of the
// user's with no access for others; otherwise a fresh one. It stays, as a
// runtime folder does: the session's accessibility bus may keep its socket
// there for later copies.
const std::string& RuntimeFolder() {
  static const std::string path = [] {
    GCharPtr shared(g_strdup_printf("%s/trundel-runtime-%u", g_get_tmp_dir(), static_cast<unsigned>(geteuid())));
    g_mkdir(shared.get(), 0700);
    GStatBuf status;
    if (g_lstat(shared.get(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == geteuid() &&
        (status.st_mode & 077) == 0)
      return std::string(shared.get());
    std::string pattern = std::string(g_get_tmp_dir()) + "/trundel-runtime-XXXXXX";
    return g_mkdtemp_full(pattern.data(), 0700) ? pattern : std::string();
  }();
  return path;
}

// Whether bwrap can make the namespaces the engine asks of it, tried in a
// child of this process that is made in them and ends (nothing is run): a
// user namespace where the user is not root (bwrap is not set-uid on
// Debian), and mount, PID, network and UTS namespaces. Where user namespaces
// are off (`kernel.unprivileged_userns_clone=0`, `user.max_user_namespaces=0`,
// most containers) this fails, and so would every web process: the engine
// then ends the whole program ("Failed to fully launch dbus-proxy").
//
// The child shares this process's memory and has it only until it ends: a
// fork would copy the page tables of every library the engine and the
// toolkit map, some milliseconds of every start just before the first web
// process starts, where making the namespaces takes a fraction of one.
int EndAtOnce(void*) { return 0; }

bool SandboxCanStart() {
  int flags = CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET | CLONE_NEWUTS;
  if (geteuid() != 0) flags |= CLONE_NEWUSER;
  // The child runs nothing but the return above on this stack, while this
  // thread waits (CLONE_VFORK).
  alignas(16) static char stack[16 * 1024];
  pid_t child = clone(EndAtOnce, stack + sizeof stack, flags | CLONE_VM | CLONE_VFORK | SIGCHLD, nullptr);
  if (child < 0) return errno == EAGAIN || errno == ENOMEM;  // not known then: the engine is left to try
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Base folders found unusable before the toolkit started (PrepareSandbox).
struct UnusableBases {
  bool data = false;
  bool cache = false;
};
UnusableBases& Unusable() {
  static UnusableBases unusable;
  return unusable;
}

// True where a folder can never be at `path`: a file is there, or above it.
bool BlockedByAFile(const char* path) {
  GStatBuf status;
  if (g_stat(path, &status) == 0) return !S_ISDIR(status.st_mode);
  return errno == ENOTDIR;
}

// The folders the context keeps the website data in, made and made private
// on the first call; both empty where either cannot be used.
struct KeptFolders {
  std::string data;
  std::string cache;
  bool private_files = true;  // what WebsiteDataFilesArePrivate says
};

const KeptFolders& WebsiteFolders() {
  static const KeptFolders folders = [] {
    std::vector<std::string> made;
    KeptFolders kept;
    kept.data = Unusable().data ? std::string() : UsableFolder(g_get_user_data_dir(), made);
    kept.cache = kept.data.empty() || Unusable().cache ? std::string() : UsableFolder(g_get_user_cache_dir(), made);
    if (kept.cache.empty()) {
      // Both or neither: the folders made just now go again, empty, and
      // nothing is left on disk.
      for (auto folder = made.rbegin(); folder != made.rend(); ++folder) g_rmdir(folder->c_str());
      return KeptFolders{};
    }
    // Both are tried whatever the first gives.
    bool data_private = MakesPrivateFiles(kept.data.c_str());
    bool cache_private = MakesPrivateFiles(kept.cache.c_str());
    kept.private_files = data_private && cache_private;
    return kept;
  }();
  return folders;
}

WebKitWebContext* NewContext() {
  const std::string& data = WebsiteFolders().data;
  const std::string& cache = WebsiteFolders().cache;
  if (data.empty()) return webkit_web_context_new_ephemeral();
  auto manager = GObjectPtr<WebKitWebsiteDataManager>::Adopt(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // Passwords are asked for by the program's own sign-in dialog and kept for
  // the session alone; the engine would otherwise offer to store them.
  webkit_website_data_manager_set_persistent_credential_storage_enabled(manager.get(), FALSE);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
  // The base folders keep storage and the cache, but cookies only go to
  // disk when the cookie manager is told where. SQLite, rather than the text
  // format, because a second copy of the program (New window) runs its own
  // network process on the same file: SQLite locks it, and each process
  // writes only the cookies it changed. Each copy reads the jar once, at its
  // start: cookies set by one copy reach another at its next start.
  GCharPtr cookies(g_build_filename(data.c_str(), CookieFile, nullptr));
  KeepJarWriteAhead(cookies.get());
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

// The folder of the program's module for the web processes
// (page_extension/): the build tree's for a program run from there, else
// the installed one beside the executable's folder. Empty where it is
// missing: the pages then go without it.
std::string PageExtensionFolder() {
  GCharPtr self(g_file_read_link("/proc/self/exe", nullptr));
  if (!self) return {};
  const std::string program = self.get();
  const std::string build = TRUNDEL_BUILD_DIR "/";
  GCharPtr folder(program.compare(0, build.size(), build) == 0
                      ? g_strdup(TRUNDEL_BUILD_PAGE_EXTENSIONS)
                      : g_canonicalize_filename(TRUNDEL_INSTALLED_PAGE_EXTENSIONS,
                                                GCharPtr(g_path_get_dirname(program.c_str())).get()));
  return g_file_test(folder.get(), G_FILE_TEST_IS_DIR) ? folder.get() : std::string();
}

}  // namespace

bool MakeWebsiteFolder(const std::string& path, std::vector<std::string>& made) {
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
  GCharPtr parent(g_path_get_dirname(path.c_str()));
  if (path == parent.get() || !MakeWebsiteFolder(parent.get(), made)) return false;
  if (g_mkdir(path.c_str(), 0700) != 0) return errno == EEXIST && g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
  made.push_back(path);
  return true;
}

void CheckSandbox() {
  // The engine's own switch for running pages unconfined: the user's
  // choice, said once on stderr.
  if (g_strcmp0(g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS"), "1") == 0) {
    std::fputs("trundel: страницы работают без песочницы движка (WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1)\n", stderr);
  } else if (!SandboxCanStart()) {
    throw ESandboxError(
        "Песочница движка (bubblewrap) не запускается: в системе выключены пространства имён пользователей. "
        "Включите их (sysctl kernel.unprivileged_userns_clone=1) или запустите программу с "
        "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1 на свой риск."_a);
  }
}

void PrepareSandbox() {
  // A relative base folder is to be ignored (XDG base directory rules);
  // GLib would take it as given, relative to wherever the program started,
  // and so would the engine's sandbox when it binds the folders under it.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
    const char* value = g_getenv(name);
    if (value && !g_path_is_absolute(value)) g_unsetenv(name);
  }
  // The engine's sandbox needs a runtime folder: it makes its bus proxies'
  // sockets there and names it for the web process. Without
  // XDG_RUNTIME_DIR, GLib gives the cache folder instead, where they would
  // be written to disk, and where the cache folder cannot be made `bwrap`
  // cannot start and the engine ends the program. The user's own folder
  // under the temporary folder stands in for the session's.
  if (!g_getenv("XDG_RUNTIME_DIR") && !RuntimeFolder().empty())
    g_setenv("XDG_RUNTIME_DIR", RuntimeFolder().c_str(), TRUE);
  // A base folder where a file is (or above which one is) keeps nothing of
  // the program's (NewContext), but the sandbox would still bind folders
  // under it, and `bwrap` fails on such a path ("Not a directory") and the
  // engine with it. The engine and the toolkit are given instead a path in
  // the runtime folder.
  const std::pair<const char*, bool*> bases[] = {{"XDG_DATA_HOME", &Unusable().data},
                                                 {"XDG_CACHE_HOME", &Unusable().cache}};
  for (const auto& [name, unusable] : bases) {
    const char* value = g_getenv(name);
    if (!value || !BlockedByAFile(value) || RuntimeFolder().empty()) continue;
    *unusable = true;
    GCharPtr stand_in(g_build_filename(RuntimeFolder().c_str(), "none", name, nullptr));
    g_setenv(name, stand_in.get(), TRUE);
  }
  // The sandbox binds the folder of GStreamer's plug-in registry writable
  // for the web process; without GST_REGISTRY it takes the whole cache
  // folder for it (every program's cache, this one's included). Named here
  // where GStreamer keeps it anyway, only that folder is bound.
  if (!g_getenv("GST_REGISTRY")) {
    const char* chosen = g_getenv("GST_REGISTRY_1_0");
    struct utsname machine {};
    uname(&machine);
    GCharPtr name(g_strdup_printf("registry.%s.bin", machine.machine));
    GCharPtr registry(chosen ? g_strdup(chosen)
                             : g_build_filename(g_get_user_cache_dir(), "gstreamer-1.0", name.get(), nullptr));
    g_setenv("GST_REGISTRY", registry.get(), FALSE);
  }
}

bool WebsiteDataFilesArePrivate() { return WebsiteFolders().private_files; }

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* made = NewContext();
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    // Each web process (the spare view's, every page's) runs under bwrap:
    // its own mount, PID, UTS and network namespaces, a seccomp filter, and
    // the buses only through xdg-dbus-proxy. What the engine binds into it,
    // as read on this engine (2.50) from the bwrap arguments it writes:
    // read-only /etc, /usr/share, /usr/lib*, /lib*, the engine's own
    // folders, the fonts and their configuration, the toolkit's settings,
    // themes and icons, ~/.Xauthority, /sys/{block,bus,class,dev,devices};
    // writable the X display's socket, the sound servers' sockets, /dev/dri
    // and other GPU devices, the font cache, GStreamer's registry folder
    // (see PrepareSandbox) and the data folder's mediakeys/v1; a private
    // /tmp, /dev and /proc. The rest of the user's home is not there. The
    // program adds only its module's folder (below): local pages and what
    // they load, uploads and downloads are read and written by the network
    // process, which the engine leaves unconfined, and a page printed to a
    // file is written outside the web process too (the tests print into a
    // folder it cannot see).
    webkit_web_context_set_sandbox_enabled(made, TRUE);
    // Every web process loads the program's module from there; the engine
    // binds the folder read-only into the sandbox (seen in the web
    // process's mounts), at the same path.
    const std::string extensions = PageExtensionFolder();
    if (!extensions.empty()) webkit_web_context_set_web_extensions_directory(made, extensions.c_str());
    return made;
  }();
  return context;
}

}  // namespace platform::internal
