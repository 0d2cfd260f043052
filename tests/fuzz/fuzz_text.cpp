// The text conversions between Windows-1251, UTF-8 and UTF-16: round trips that
// must hold for every input, and lengths that may never grow.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Check.h"
#include "platform/text.h"

using namespace platform;

namespace {

bool ValidUtf8(std::string_view s) {
  // What the decoder accepts must be what it gives back unchanged.
  return WideToUtf8(Utf8ToWide(s)) == s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // Every byte string is Windows-1251 text and survives both round trips.
  WideString wide = AnsiToWide(bytes);
  FUZZ_CHECK(wide.size() == bytes.size());
  FUZZ_CHECK(WideToAnsi(wide) == bytes);
  std::string utf8 = AnsiToUtf8(bytes);
  FUZZ_CHECK(utf8.size() >= bytes.size() && utf8.size() <= 3 * bytes.size());
  FUZZ_CHECK(Utf8ToAnsi(utf8) == bytes);
  FUZZ_CHECK(Utf8ToWide(utf8) == wide);
  FUZZ_CHECK(WideToUtf8(wide) == utf8);

  // The same bytes read as UTF-8: nothing grows; one code page byte per
  // character, at most two UTF-16 units per four bytes.
  AnsiString ansi = Utf8ToAnsi(bytes);
  FUZZ_CHECK(ansi.size() <= bytes.size());
  WideString decoded = Utf8ToWide(bytes);
  FUZZ_CHECK(decoded.size() <= bytes.size());
  FUZZ_CHECK(WideToAnsi(decoded) == ansi);
  // Re-encoding gives valid UTF-8, which then decodes to the same units.
  std::string encoded = WideToUtf8(decoded);
  FUZZ_CHECK(ValidUtf8(encoded));
  FUZZ_CHECK(Utf8ToWide(encoded) == decoded);
  if (ValidUtf8(bytes)) FUZZ_CHECK(encoded == bytes);

  // The same bytes read as UTF-16 units, unpaired surrogates and all.
  WideString units;
  for (std::size_t i = 0; i + 1 < size; i += 2) units += char16_t(data[i] | (data[i + 1] << 8));
  AnsiString narrowed = WideToAnsi(units);
  FUZZ_CHECK(narrowed.size() <= units.size());
  std::string wide_utf8 = WideToUtf8(units);
  FUZZ_CHECK(ValidUtf8(wide_utf8));
  FUZZ_CHECK(Utf8ToAnsi(wide_utf8) == narrowed);
  WideString again = Utf8ToWide(wide_utf8);
  FUZZ_CHECK(again.size() <= units.size());
  FUZZ_CHECK(WideToUtf8(again) == wide_utf8);
  // A unit that survives as itself is kept; only broken surrogates change.
  bool has_surrogate = false;
  for (char16_t unit : units) has_surrogate |= unit >= 0xD800 && unit <= 0xDFFF;
  if (!has_surrogate) FUZZ_CHECK(again == units);
  // A character the code page has comes back as itself.
  for (std::size_t i = 0; i < narrowed.size() && !has_surrogate; ++i) {
    if (narrowed[i] != DefaultAnsiChar) FUZZ_CHECK(AnsiCharToWide(static_cast<unsigned char>(narrowed[i])) == units[i]);
  }

  // What a widget is given of a valid text is valid too, a start of it, and
  // no longer than its bound and the ellipsis.
  const std::size_t limit = size % 17;
  std::string shown = DisplayPrefix(encoded, limit);
  FUZZ_CHECK(ValidUtf8(shown));
  WideString shown_units = Utf8ToWide(shown);
  if (shown == encoded) {
    FUZZ_CHECK(shown_units.size() <= 2 * limit);
  } else {
    FUZZ_CHECK(shown.size() >= 3 && shown.compare(shown.size() - 3, 3, "\u2026") == 0);
    FUZZ_CHECK(encoded.compare(0, shown.size() - 3, shown, 0, shown.size() - 3) == 0);
    FUZZ_CHECK(shown_units.size() <= 2 * limit + 1);
  }
  return 0;
}
