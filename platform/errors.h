// The program's error kinds. Failures are exceptions; each carries its
// message as Windows-1251 text, the name of its kind, and the address of the
// code that raised it (the start-up failure box reports it).
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/text.h"

namespace platform {

class Exception : public std::exception {
 public:
  // Not inlined, so that the return address is the raising code's.
  [[gnu::noinline]] explicit Exception(AnsiString message);

  const AnsiString& Message() const noexcept { return message_; }
  // UTF-8, for diagnostics only.
  const char* what() const noexcept override { return utf8_.c_str(); }
  virtual const char* KindName() const noexcept { return "Exception"; }
  const void* RaiseAddress() const noexcept { return raise_address_; }

 private:
  AnsiString message_;
  std::string utf8_;
  const void* raise_address_;
};

#define TRUNDEL_ERROR_KIND(Name, Base)                                    \
  class Name : public Base {                                              \
   public:                                                                \
    using Base::Base;                                                     \
    const char* KindName() const noexcept override { return #Name; }     \
  }

// Only means: stop quietly. The error box drops it without a message.
TRUNDEL_ERROR_KIND(EAbort, Exception);
// A file could not be opened: "Cannot open file %s".
TRUNDEL_ERROR_KIND(EFileOpenError, Exception);
// A string list refused an index or a line.
TRUNDEL_ERROR_KIND(EListError, Exception);
// "List index out of bounds (%d)", the message of an index a list lacks.
AnsiString ListIndexMessage(std::size_t index);
// The activity clip could not be opened: "Cannot open AVI".
TRUNDEL_ERROR_KIND(EAnimationError, Exception);
// An embedded picture or stylesheet is missing or malformed.
TRUNDEL_ERROR_KIND(EResourceError, Exception);
// The toolkit could not start (no display).
TRUNDEL_ERROR_KIND(EDisplayError, Exception);
// The page engine's sandbox cannot start on this system.
TRUNDEL_ERROR_KIND(ESandboxError, Exception);

// A failing call of the browser control. The message follows the control's
// rule: its description without trailing blanks and full stops, else the
// status text, else "OLE error %.8x".
class EBrowserError : public Exception {
 public:
  [[gnu::noinline]] EBrowserError(std::uint32_t code, AnsiString description, AnsiString status_text = {});
  const char* KindName() const noexcept override { return "EBrowserError"; }
  std::uint32_t Code() const noexcept { return code_; }

 private:
  std::uint32_t code_;
};

// The browser control's status codes that the program can meet.
inline constexpr std::uint32_t E_FAIL_CODE = 0x80004005u;

}  // namespace platform
