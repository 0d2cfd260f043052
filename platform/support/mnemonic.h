// Layer-internal: captions with "&" accelerators in the toolkit's form.
#pragma once

#include <string>

#include "platform/text.h"

namespace platform {

// "&Файл" becomes UTF-8 "_Файл"; a literal "_" stays literal.
inline std::string Mnemonic(const AnsiString& caption) {
  std::string utf8 = AnsiToUtf8(caption), out;
  for (char c : utf8) {
    if (c == '_') out += "__";
    else if (c == '&') out += '_';
    else out += c;
  }
  return out;
}

}  // namespace platform
