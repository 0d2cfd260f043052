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

// Hands the request to the shell; reports nothing, whatever happens:
// an address with a scheme goes to the desktop's default handler, an
// executable program is started with an argument vector, any other file is
// resolved against the directory (else the current one) and opened with the
// handler for its type.
void ShellExecute(const ShellRequest& request);

// The running program's own executable, by full path.
std::string OwnExecutablePath();

}  // namespace platform
