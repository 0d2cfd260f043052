// Hands one target to the desktop shell's "open" action, owned by the main
// window. The shell's result is not examined and nothing is reported.
#pragma once

#include "platform/text.h"

void ShellOpen(const platform::AnsiString& target);
