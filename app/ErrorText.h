// The texts of the program's two error boxes: the standard one that reports an
// error escaping a handler, and the last-resort one shown when start-up fails.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/text.h"

namespace app {

// The message, with a full stop appended when it ends in a byte above '.'
// (letters of either alphabet, digits, '?', ':'), as the standard box does.
platform::AnsiString ErrorBoxText(std::string_view message);

// "Exception <kind> in module <file> at <offset>.\n<message>", the offset as
// eight upper-case hexadecimal digits, and a full stop after a message that
// has none. A directory in the module's file name is dropped.
platform::AnsiString StartupFailureText(std::string_view kind_name, std::string_view module_file_name,
                                        std::uintptr_t offset, std::string_view message);

}  // namespace app
