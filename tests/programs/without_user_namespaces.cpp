// Runs a program as the unprivileged user "nobody" (65534) in a user
// namespace that allows no further user namespaces, as on a system with
// them switched off: without_user_namespaces <folder> <program> [args...].
// The folder is the program's working folder and home. Run as root. The exit
// status is the program's, or 128 + the signal that ended it.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream file(path);
  file << text;
  return bool(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  int to_parent[2], to_child[2];
  if (pipe(to_parent) != 0 || pipe(to_child) != 0) return 2;
  pid_t child = fork();
  if (child < 0) return 2;
  char token = 0;
  if (child == 0) {
    if (unshare(CLONE_NEWUSER) != 0) _exit(3);
    if (write(to_parent[1], "u", 1) != 1 || read(to_child[0], &token, 1) != 1) _exit(3);
    // Root of the new namespace may set its own limit.
    if (!Write("/proc/sys/user/max_user_namespaces", "0")) _exit(4);
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(5);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (chdir(argv[1]) != 0) _exit(6);
    setenv("HOME", argv[1], 1);
    execv(argv[2], argv + 2);
    _exit(7);
  }
  if (read(to_parent[0], &token, 1) != 1) return 2;
  const std::string proc = "/proc/" + std::to_string(child);
  if (!Write(proc + "/uid_map", "0 0 65536\n") || !Write(proc + "/gid_map", "0 0 65536\n")) return 2;
  if (write(to_child[1], "g", 1) != 1) return 2;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
