// Runs a program as the unprivileged user "nobody" (65534) in a user
// namespace that allows no further user namespaces, as on a system with
// them switched off: without_user_namespaces <folder> <program> [args...].
// The folder is the program's working folder and home. Run as root. The exit
// status is the program's, or 128 + the signal that ended it; 77 when this
// machine does not let it make that namespace (it says which step on stderr).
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

// A step of the set-up this machine refuses (a container that allows no
// user namespace, a read-only /proc/sys, folders nobody may enter): no run
// of the program at all.
constexpr int CannotSetUp = 77;
[[noreturn]] void Refused(const char* step) {
  std::perror(step);
  _exit(CannotSetUp);
}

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
    if (unshare(CLONE_NEWUSER) != 0) Refused("without_user_namespaces: unshare(CLONE_NEWUSER)");
    if (write(to_parent[1], "u", 1) != 1 || read(to_child[0], &token, 1) != 1) _exit(3);
    // Root of the new namespace may set its own limit.
    if (!Write("/proc/sys/user/max_user_namespaces", "0")) Refused("without_user_namespaces: user.max_user_namespaces");
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
      Refused("without_user_namespaces: becoming nobody in the namespace");
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Where nobody cannot reach the folder (a root folder of mode 0700, as
    // a freshly unpacked system may have), there is no run to try either.
    if (chdir(argv[1]) != 0) Refused("without_user_namespaces: chdir as nobody");
    setenv("HOME", argv[1], 1);
    execv(argv[2], argv + 2);
    std::perror("without_user_namespaces: execv");
    _exit(7);
  }
  // Only the child writes here: a read that ends without its token means
  // the child ended first, and its status says why.
  close(to_parent[1]);
  close(to_child[0]);
  int status = 0;
  if (read(to_parent[0], &token, 1) != 1) {
    while (waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
  }
  const std::string proc = "/proc/" + std::to_string(child);
  if (!Write(proc + "/uid_map", "0 0 65536\n") || !Write(proc + "/gid_map", "0 0 65536\n")) {
    std::perror("without_user_namespaces: uid_map");
    kill(child, SIGKILL);
    return CannotSetUp;
  }
  if (write(to_child[1], "g", 1) != 1) return 2;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
