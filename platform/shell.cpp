#include "platform/shell.h"

#include <gio/gio.h>

#include <cstring>

#include "platform/support/engine_environment.h"
#include "platform/support/gobject_ptr.h"

namespace platform {
namespace {

ShellSeam* shell_seam = nullptr;

// A scheme needs at least two letters, so that a drive-like "c:" is no scheme.
bool HasScheme(const std::string& target) {
  const char* scheme = g_uri_peek_scheme(target.c_str());
  return scheme && std::strlen(scheme) > 1;
}

// A handler gets the user's environment, without what the program set for
// its engine alone.
GObjectPtr<GAppLaunchContext> HandlersLaunch() {
  auto context = GObjectPtr<GAppLaunchContext>::Adopt(g_app_launch_context_new());
  for (const char* name : internal::EngineAloneVariables()) g_app_launch_context_unsetenv(context.get(), name);
  return context;
}

// Like every request here, a launch that fails is not reported.
void LaunchUri(const std::string& uri) {
  g_autoptr(GError) error = nullptr;
  g_app_info_launch_default_for_uri(uri.c_str(), HandlersLaunch().get(), &error);
}

// A document goes to the desktop's handler for the type its name gives.
// Only the name is asked: sniffing the bytes would take an ELF or a script
// named "Registr.txt" for a program, and the handler never gets to run it.
void OpenDocument(const std::string& path) {
  g_autofree char* name = g_path_get_basename(path.c_str());
  gboolean uncertain = TRUE;
  g_autofree char* type = g_content_type_guess(name, nullptr, 0, &uncertain);
  auto handler = GObjectPtr<GAppInfo>::Adopt(g_app_info_get_default_for_type(type, FALSE));
  if (!handler) return;
  auto file = GObjectPtr<GFile>::Adopt(g_file_new_for_path(path.c_str()));
  GList files = {file.get(), nullptr, nullptr};
  g_autoptr(GError) error = nullptr;
  g_app_info_launch(handler.get(), &files, HandlersLaunch().get(), &error);
}

void Spawn(const std::string& program, const std::string& directory, int show_command) {
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), nullptr};
  g_auto(GStrv) environment = g_get_environ();
  environment = g_environ_setenv(environment, "TRUNDEL_SHOW_COMMAND", std::to_string(show_command).c_str(), TRUE);
  // The copy sets its engine's variables itself.
  for (const char* name : internal::EngineAloneVariables()) environment = g_environ_unsetenv(environment, name);
  g_autoptr(GError) error = nullptr;
  g_spawn_async(directory.empty() ? nullptr : directory.c_str(), argv, environment, G_SPAWN_DEFAULT, nullptr, nullptr,
                nullptr, &error);
}

void RealExecute(const ShellRequest& request) {
  std::string target = AnsiToUtf8(request.file);
  if (target.empty()) return;
  if (HasScheme(target)) {
    LaunchUri(target);
    return;
  }
  std::string directory = AnsiToUtf8(request.directory);
  g_autofree char* local = g_filename_from_utf8(target.c_str(), -1, nullptr, nullptr, nullptr);
  if (!local) return;
  // The name against the directory (else the current one), with "." and ".."
  // resolved as names: no link is followed and no file is looked at.
  g_autofree char* folder = directory.empty() ? nullptr : g_canonicalize_filename(directory.c_str(), nullptr);
  g_autofree char* canonical = g_canonicalize_filename(local, folder);
  const std::string path = canonical;
  // The one program ever started is this program's own executable, named by
  // its full path (New window); whatever else a file is, it is a document.
  if (path == OwnExecutablePath()) {
    Spawn(path, directory, request.show_command);
    return;
  }
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return;
  OpenDocument(path);
}

}  // namespace

void SetShellSeam(ShellSeam* seam) { shell_seam = seam; }

void ShellExecute(const ShellRequest& request) {
  if (shell_seam) shell_seam->Execute(request);
  else RealExecute(request);
}

std::string OwnExecutablePath() {
  g_autofree char* path = g_file_read_link("/proc/self/exe", nullptr);
  return path ? std::string(path) : std::string();
}

}  // namespace platform
