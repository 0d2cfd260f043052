// The shown form of an address: whatever the engine names, the form shown
// encodes back into the same address, decodes only characters that may be
// shown, and in the code page's texts only characters the code page holds.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "Check.h"
#include "platform/support/address_display.h"
#include "platform/support/gobject_ptr.h"
#include "platform/text.h"

using namespace platform;
using namespace platform::internal;

namespace {

// The engine's own encoding of a path, query or fragment: each byte of a
// character outside ASCII as an escape in upper case.
std::string Encoded(std::string_view text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : text) {
    if (c < 0x80) {
      encoded += char(c);
    } else {
      encoded += '%';
      encoded += digits[c >> 4];
      encoded += digits[c & 15];
    }
  }
  return encoded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The engine names addresses in ASCII, with no NUL; the fuzzer's bytes
  // are the tail.
  std::string tail;
  for (std::size_t i = 0; i < size; ++i) tail += (data[i] & 0x7F) ? char(data[i] & 0x7F) : '%';
  const std::string prefix = "http://h.example/";
  for (ShownCharacters characters : {ShownCharacters::Unicode, ShownCharacters::CodePage}) {
    const std::string shown = ShownAddress(prefix + tail, characters);
    FUZZ_CHECK(shown.compare(0, prefix.size(), prefix) == 0);
    FUZZ_CHECK(g_utf8_validate(shown.data(), shown.size(), nullptr));
    FUZZ_CHECK(Encoded(shown) == prefix + tail);
    for (const char* p = shown.c_str(); *p; p = g_utf8_next_char(p)) {
      gunichar c = g_utf8_get_char(p);
      if (c < 0x80) continue;
      FUZZ_CHECK(ShownDecoded(c, characters));
      FUZZ_CHECK(characters == ShownCharacters::Unicode || WideCharToAnsi(c) != DefaultAnsiChar);
    }
  }
  // Any host is shown as it is or as a name that encodes back into it.
  std::string host(reinterpret_cast<const char*>(data), size);
  const std::string shown_host = ShownHost(host, ShownCharacters::Unicode);
  if (shown_host != host) {
    GCharPtr again(g_hostname_to_ascii(shown_host.c_str()));
    FUZZ_CHECK(again.get() && g_ascii_strcasecmp(again.get(), host.c_str()) == 0);
  }
  return 0;
}
