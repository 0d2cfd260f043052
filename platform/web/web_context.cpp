#include "platform/web/web_context.h"

#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {
namespace {

constexpr char FolderName[] = "trundel";
constexpr char CookieFile[] = "cookies.sqlite";

// Makes the folder and those above it that are missing, each readable by
// the user alone (it holds cookies), and notes what it made, top first.
bool MakeFolder(const std::string& path, std::vector<std::string>& made) {
  if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR);
  GCharPtr parent(g_path_get_dirname(path.c_str()));
  if (path == parent.get() || !MakeFolder(parent.get(), made)) return false;
  if (g_mkdir(path.c_str(), 0700) != 0) return false;
  made.push_back(path);
  return true;
}

// The program's folder under `parent`, made if need be, or empty when it
// cannot be used. A folder the user may not write to says so here, even to
// root on a read-only file system.
std::string UsableFolder(const char* parent, std::vector<std::string>& made) {
  if (!parent || !g_path_is_absolute(parent)) return {};
  GCharPtr path(g_build_filename(parent, FolderName, nullptr));
  if (!MakeFolder(path.get(), made) || g_access(path.get(), W_OK | X_OK) != 0) return {};
  return path.get();
}

WebKitWebContext* NewContext() {
  std::vector<std::string> made;
  std::string data = UsableFolder(g_get_user_data_dir(), made);
  std::string cache = data.empty() ? std::string() : UsableFolder(g_get_user_cache_dir(), made);
  if (cache.empty()) {
    // Both or neither: the folders made just now go again, empty, and
    // nothing is left on disk.
    for (auto folder = made.rbegin(); folder != made.rend(); ++folder) g_rmdir(folder->c_str());
    return webkit_web_context_new_ephemeral();
  }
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
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context), cookies.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context;
}

}  // namespace

WebKitWebContext* SharedWebContext() {
  static WebKitWebContext* context = [] {
    WebKitWebContext* made = NewContext();
    webkit_web_context_set_cache_model(made, WEBKIT_CACHE_MODEL_WEB_BROWSER);
    return made;
  }();
  return context;
}

}  // namespace platform::internal
