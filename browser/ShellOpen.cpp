#include "browser/ShellOpen.h"

#include "browser/WebUnit.h"
#include "platform/shell.h"

using namespace platform;

void ShellOpen(const AnsiString& target) {
  ShellRequest request;
  // The main window owns every request, whichever window asks.
  request.owner = WebMain;
  request.operation = "open";
  request.file = target;
  request.parameters = "";
  request.directory = "";
  request.show_command = SW_SHOW;
  try {
    ShellExecute(request);
  } catch (...) {
    // Whatever the shell does with the request, the program reports nothing
    // and goes on, so the next request of a command is still made.
  }
}
