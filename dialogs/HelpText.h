// The help window's built-in text.
#pragma once

#include <vector>

#include "platform/text.h"

namespace dialogs {

// The fifteen lines of the help text, Windows-1251, blanks included.
std::vector<platform::AnsiString> HelpText();

}  // namespace dialogs
