/*
 * Builds the error texts and fills each exception with its message, a UTF-8 copy and its raise
 * address.
 */
#include "platform/errors.h"

#include <cstdio>

namespace platform {
namespace {

AnsiString BrowserErrorMessage(std::uint32_t code, const AnsiString& description, const AnsiString& status_text) {
  AnsiString trimmed = description;
  while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '.')) trimmed.pop_back();
  // A description of nothing but blanks and full stops is empty by now, so the status text comes
  // next; with neither, code 0x80004005 gives "OLE error 80004005".
  if (!trimmed.empty()) return trimmed;
  if (!status_text.empty()) return status_text;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "OLE error %.8x", static_cast<unsigned>(code));
  return buffer;
}

}  // namespace

// utf8_ is converted from message_, not from the parameter, which has been moved from; so message_
// must stay declared before utf8_.
Exception::Exception(AnsiString message)
    : message_(std::move(message)),
      utf8_(AnsiToUtf8(message_)),
      raise_address_(__builtin_return_address(0)) {}

AnsiString ListIndexMessage(std::size_t index) {
  return "List index out of bounds (" + std::to_string(index) + ")";
}

EBrowserError::EBrowserError(std::uint32_t code, AnsiString description, AnsiString status_text)
    : Exception(BrowserErrorMessage(code, description, status_text)), code_(code) {}

}  // namespace platform
