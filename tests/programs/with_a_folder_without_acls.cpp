// Runs a program with a fresh ramfs, a file system that keeps no ACLs, on
// one folder for it and its children: with_a_folder_without_acls <folder>
// <program> [args...]. Run as root; the program keeps this process's id and
// is the only one to see the ramfs (a mount namespace of its own; others
// reach it through /proc/<id>/root). 77 when this machine lets it make no
// such mount (it says which step on stderr).
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>

namespace {

constexpr int CannotSetUp = 77;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (unshare(CLONE_NEWNS) != 0) {
    std::perror("unshare");
    return CannotSetUp;
  }
  // Nothing of this namespace's mounts reaches the machine's.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      mount("trundel-test", argv[1], "ramfs", 0, "mode=0755") != 0) {
    std::perror("mount");
    return CannotSetUp;
  }
  execv(argv[2], argv + 2);
  return 5;
}
