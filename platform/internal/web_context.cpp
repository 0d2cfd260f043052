#include "platform/internal/web_context.h"

#include <glib/gstdio.h>

#include <string>

#include "platform/internal/gobject_ptr.h"

namespace platform::internal {
namespace {

constexpr char FolderName[] = "trundel";
constexpr char CookieFile[] = "cookies.sqlite";

// The program's folder under `parent`, made if need be (readable by the user
// alone: it holds cookies). Empty when it cannot be used. `made` tells
// whether this call created it, so that it can be taken back.
std::string UsableFolder(const char* parent, bool& made) {
  made = false;
  if (!parent || !*parent) return {};
  GCharPtr path(g_build_filename(parent, FolderName, nullptr));
  bool existed = g_file_test(path.get(), G_FILE_TEST_EXISTS);
  if (!existed && g_mkdir_with_parents(path.get(), 0700) != 0) return {};
  // Something else by that name, or a folder the user may not write to (a
  // read-only file system says so here even to root).
  if (!g_file_test(path.get(), G_FILE_TEST_IS_DIR) || g_access(path.get(), W_OK | X_OK) != 0) return {};
  made = !existed;
  return path.get();
}

WebKitWebContext* NewEphemeralContext() { return webkit_web_context_new_ephemeral(); }

WebKitWebContext* NewContext() {
  bool data_made = false, cache_made = false;
  std::string data = UsableFolder(g_get_user_data_dir(), data_made);
  std::string cache = UsableFolder(g_get_user_cache_dir(), cache_made);
  if (data.empty() || cache.empty()) {
    // One usable folder alone is not used: the one made just now goes again,
    // empty, and nothing is left on disk.
    if (data_made) g_rmdir(data.c_str());
    if (cache_made) g_rmdir(cache.c_str());
    return NewEphemeralContext();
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
