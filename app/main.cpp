// Trundel, a small single-window web browser. To understand it, start here:
// the program's whole life is the few steps below.
#include "app/ErrorBox.h"
#include "app/StartUp.h"
#include "platform/application.h"

int main() {
  try {
    app::StartUp();          // title, then WebMain, AboutBox, HelpBox, RepBox
    platform::App().Run();   // show the main window, run until it closes
  } catch (...) {
    return app::ReportStartupFailure(std::current_exception());
  }
  platform::App().DestroyForms();
  return 0;
}
