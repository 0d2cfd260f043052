#include "platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/support/file_descriptor.h"
#include "platform/support/building_steps.h"

namespace platform {

bool ReadRegularFile(const std::string& name, const std::function<bool(std::string_view)>& consume) {
  // O_NONBLOCK: opening a FIFO with no writer would wait for one for ever.
  // O_NOCTTY: a terminal device must not become the program's terminal.
  // The kind is checked on the open file, not on the name before opening, so
  // nothing can be put in its place in between.
  FileDescriptor file(open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file) return false;
  struct stat status {};
  if (fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  char block[65536];
  while (true) {
    ssize_t got = read(file.get(), block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0 || !consume(std::string_view(block, std::size_t(got)))) return true;
    internal::BuildingStep();
  }
}

}  // namespace platform
