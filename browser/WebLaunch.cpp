// Commands that hand targets to the desktop shell, and the Help menu's
// dialogs.
#include "browser/ShellOpen.h"
#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/shell.h"
#include "Settings.h"

using namespace platform;

void TWebMain::New1Click(Object&) {
  // The running program's own executable by its full path, not whatever
  // "Trundel.exe" the current directory or the search path would supply.
  ShellOpen(Utf8ToAnsi(OwnExecutablePath()));
}

void TWebMain::Auto1Click(Object&) {
  ShellOpen(Utf8ToAnsi(settings::SignUpPageAddress));
  ShellOpen("Registr.txt");
}

void TWebMain::Contents1Click(Object&) { HelpBox->BringToFront(); }

void TWebMain::N2Click(Object&) { RepBox->ShowModal(); }

void TWebMain::About1Click(Object&) { AboutBox->ShowModal(); }
