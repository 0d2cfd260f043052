#include "app/ErrorText.h"

#include <cstdio>

namespace app {

platform::AnsiString ErrorBoxText(std::string_view message) {
  platform::AnsiString text(message);
  // The comparison is on the unsigned byte, so Cyrillic letters (0xC0 and up)
  // count as letters rather than as negative chars.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

platform::AnsiString StartupFailureText(std::string_view kind_name, std::string_view module_file_name,
                                        std::uintptr_t offset, std::string_view message) {
  std::size_t slash = module_file_name.find_last_of('/');
  if (slash != std::string_view::npos) module_file_name.remove_prefix(slash + 1);

  // The box shows a 32-bit offset; an offset into the module's own code
  // always fits, so only the low half of a 64-bit value is shown.
  char address[16];
  std::snprintf(address, sizeof address, "%08X", static_cast<unsigned>(offset & 0xFFFFFFFFu));

  platform::AnsiString text = "Exception ";
  text += kind_name;
  text += " in module ";
  text += module_file_name;
  text += " at ";
  text += address;
  text += ".\n";
  text += message;
  if (!message.empty() && message.back() != '.') text += '.';
  return text;
}

}  // namespace app
