// Runs a program with one folder read-only for it and its children, as on a
// file system mounted read-only, which root cannot write either:
// with_a_read_only_folder <folder> <program> [args...]. Run as root; the
// program keeps this process's id (the folder is bound read-only onto itself
// in a mount namespace of its own, then the program is executed).
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  if (unshare(CLONE_NEWNS) != 0) return 3;
  // Nothing of this namespace's mounts reaches the machine's.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return 3;
  if (mount(argv[1], argv[1], nullptr, MS_BIND, nullptr) != 0) return 4;
  if (mount(nullptr, argv[1], nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) return 4;
  execv(argv[2], argv + 2);
  return 5;
}
