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
  ShellExecute(request);
}
