#include "platform/shell.h"

#include <gio/gio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/gobject_ptr.h"

namespace platform {
namespace {

ShellSeam* shell_seam = nullptr;

// A scheme needs at least two letters, so that a drive-like "c:" is no scheme.
bool HasScheme(const std::string& target) {
  const char* scheme = g_uri_peek_scheme(target.c_str());
  bool result = scheme && std::strlen(scheme) > 1;
  return result;
}

void LaunchUri(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) g_clear_error(&error);
}

// A program is an executable file the system starts by itself: a binary, or
// a script with its interpreter line. A document stays a document whatever
// its permissions, so a text file named as one is never run.
bool IsProgram(const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR) || access(path.c_str(), X_OK) != 0) return false;
  char head[4] = {};
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  if (got == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
  if (got < 2 || head[0] != '#' || head[1] != '!') return false;
  // A script named like a document ("Registr.txt") is a document.
  const char* base = std::strrchr(path.c_str(), '/');
  if (!std::strchr(base ? base + 1 : path.c_str(), '.')) return true;
  gboolean uncertain = TRUE;
  GCharPtr named(g_content_type_guess(path.c_str(), nullptr, 0, &uncertain));
  return !uncertain && named && !g_content_type_equals(named.get(), "text/plain");
}

void Spawn(const std::string& program, const std::string& directory, int show_command) {
  gchar* argv[] = {const_cast<gchar*>(program.c_str()), nullptr};
  gchar** environment = g_get_environ();
  environment = g_environ_setenv(environment, "TRUNDEL_SHOW_COMMAND", std::to_string(show_command).c_str(), TRUE);
  GError* error = nullptr;
  if (!g_spawn_async(directory.empty() ? nullptr : directory.c_str(), argv, environment, G_SPAWN_DEFAULT, nullptr,
                     nullptr, nullptr, &error))
    g_clear_error(&error);
  g_strfreev(environment);
}

void RealExecute(const ShellRequest& request) {
  std::string target = AnsiToUtf8(request.file);
  if (target.empty()) return;
  if (HasScheme(target)) {
    LaunchUri(target);
    return;
  }
  std::string directory = AnsiToUtf8(request.directory);
  GCharPtr local(g_filename_from_utf8(target.c_str(), -1, nullptr, nullptr, nullptr));
  if (!local) return;
  std::string path;
  if (g_path_is_absolute(local.get())) {
    path = local.get();
  } else {
    GCharPtr current(g_get_current_dir());
    GCharPtr joined(g_build_filename(directory.empty() ? current.get() : directory.c_str(), local.get(), nullptr));
    path = joined.get();
  }
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return;
  if (IsProgram(path)) {
    Spawn(path, directory, request.show_command);
    return;
  }
  auto file = GObjectPtr<GFile>::Adopt(g_file_new_for_path(path.c_str()));
  GCharPtr uri(g_file_get_uri(file.get()));
  LaunchUri(uri.get());
}

}  // namespace

void SetShellSeam(ShellSeam* seam) { shell_seam = seam; }

void ShellExecute(const ShellRequest& request) {
  if (shell_seam) shell_seam->Execute(request);
  else RealExecute(request);
}

std::string OwnExecutablePath() {
  GCharPtr path(g_file_read_link("/proc/self/exe", nullptr));
  return path ? std::string(path.get()) : std::string();
}

}  // namespace platform
