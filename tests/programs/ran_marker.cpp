// A program that leaves "<its own path>.ran" behind whenever it runs. Copied
// under a document's name with its execute bit, it shows whether the shell
// ran the document instead of opening it.
#include <unistd.h>

#include <fstream>
#include <string>

int main() {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof self);
  if (length <= 0) return 1;
  std::ofstream(std::string(self, std::size_t(length)) + ".ran") << "ran\n";
  return 0;
}
