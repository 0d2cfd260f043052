// The desktop shell's execute operation. Requests go through a seam so that a
// test can record them; the real shell never builds a command line.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform {

class Form;

inline constexpr int SW_SHOW = 5;

struct ShellRequest {
  const Form* owner = nullptr;
  AnsiString operation;  // "open"
  AnsiString file;       // the target
  AnsiString parameters;
  AnsiString directory;
  int show_command = SW_SHOW;
};

class ShellSeam {
 public:
  virtual ~ShellSeam() = default;
  virtual void Execute(const ShellRequest& request) = 0;
};
// Null restores the real shell.
void SetShellSeam(ShellSeam* seam);

// Hands the request to the shell; reports nothing, whatever happens. The kind
// of a target is read from its name alone: an address with a scheme goes to
// the desktop's default handler for it; the program's own executable, by its
// full path, is started with an argument vector (New window); any other name
// is resolved against the directory (else the current one) and, when such a
// file exists, opened with the desktop's handler for the type its name gives.
// Nothing else is ever run, whatever a file holds or its permissions.
void ShellExecute(const ShellRequest& request);

// The running program's own executable, by full path.
std::string OwnExecutablePath();

}  // namespace platform
