/*
 * Converts text between Windows-1251, UTF-8 and UTF-16 one character at a time, with a code point
 * as the common form between a decoding and an appending step. Malformed input is replaced rather
 * than reported, so a conversion carries on to the end of its text. The decoders move the caller's
 * index forward by at least one unit even on bad input, which is what ends the loops that have no
 * increment of their own.
 */
#include "platform/text.h"

namespace platform {
namespace {

// Decodes one UTF-8 sequence at `i`; returns false (and consumes one byte)
// when the bytes there are no valid, shortest-form sequence.
bool DecodeUtf8(std::string_view s, std::size_t& i, char32_t& code) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  std::size_t extra = 0;
  char32_t minimum = 0;
  if (lead < 0x80) { code = lead; ++i; return true; }
  // The minimum is the smallest code that needs this length; the check after the loop uses it to
  // refuse overlong forms.
  if ((lead & 0xE0) == 0xC0) { code = lead & 0x1F; extra = 1; minimum = 0x80; }
  else if ((lead & 0xF0) == 0xE0) { code = lead & 0x0F; extra = 2; minimum = 0x800; }
  else if ((lead & 0xF8) == 0xF0) { code = lead & 0x07; extra = 3; minimum = 0x10000; }
  else { ++i; return false; }
  // Must come before the loop, which reads the following bytes unchecked: a two-byte lead at index
  // 4 of 5 bytes stops here.
  if (i + extra >= s.size()) { ++i; return false; }
  for (std::size_t k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) { ++i; return false; }
    code = (code << 6) | (byte(i + k) & 0x3F);
  }
  // C0 80 decodes to 0, below its minimum of 0x80, and is refused; so are surrogates and codes
  // past U+10FFFF.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) { ++i; return false; }
  i += extra + 1;
  return true;
}

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += char(code);
  } else if (code < 0x800) {
    out += char(0xC0 | (code >> 6));
    out += char(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += char(0xE0 | (code >> 12));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  } else {
    out += char(0xF0 | (code >> 18));
    out += char(0x80 | ((code >> 12) & 0x3F));
    out += char(0x80 | ((code >> 6) & 0x3F));
    out += char(0x80 | (code & 0x3F));
  }
}

void AppendUtf16(WideString& out, char32_t code) {
  if (code < 0x10000) {
    out += char16_t(code);
  } else {
    // U+1F600 leaves 0xF600, whose upper bits give D83D and lower ten bits DE00.
    code -= 0x10000;
    out += char16_t(0xD800 + (code >> 10));
    out += char16_t(0xDC00 + (code & 0x3FF));
  }
}

// Reads one character of UTF-16; an unpaired surrogate yields U+FFFD.
char32_t DecodeUtf16(std::u16string_view s, std::size_t& i) {
  char16_t unit = s[i++];
  // The second unit is consumed only when it completes a pair; otherwise it is left to be read as
  // a character of its own.
  if (unit >= 0xD800 && unit <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(s[i++]) - 0xDC00);
  if (unit >= 0xD800 && unit <= 0xDFFF) return 0xFFFD;
  return unit;
}

}  // namespace

WideString AnsiToWide(std::string_view ansi) {
  WideString wide;
  wide.reserve(ansi.size());
  for (char c : ansi) wide += AnsiCharToWide(static_cast<unsigned char>(c));
  return wide;
}

AnsiString WideToAnsi(std::u16string_view wide) {
  AnsiString ansi;
  ansi.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size();) ansi += WideCharToAnsi(DecodeUtf16(wide, i));
  return ansi;
}

std::string AnsiToUtf8(std::string_view ansi) {
  std::string utf8;
  utf8.reserve(ansi.size() * 2);
  for (char c : ansi) AppendUtf8(utf8, AnsiCharToWide(static_cast<unsigned char>(c)));
  return utf8;
}

AnsiString Utf8ToAnsi(std::string_view utf8) {
  AnsiString ansi;
  ansi.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    ansi += DecodeUtf8(utf8, i, code) ? WideCharToAnsi(code) : DefaultAnsiChar;
  }
  return ansi;
}

WideString Utf8ToWide(std::string_view utf8) {
  WideString wide;
  wide.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t code = 0;
    AppendUtf16(wide, DecodeUtf8(utf8, i, code) ? code : 0xFFFD);
  }
  return wide;
}

std::string WideToUtf8(std::u16string_view wide) {
  std::string utf8;
  // Three bytes per unit is enough: a surrogate pair takes two units but only four bytes.
  utf8.reserve(wide.size() * 3);
  for (std::size_t i = 0; i < wide.size();) AppendUtf8(utf8, DecodeUtf16(wide, i));
  return utf8;
}

std::string DisplayPrefix(std::string_view utf8, std::size_t limit) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    // Each character starts at a byte that is no continuation byte.
    if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
    // The cut falls at the start of the first character past the limit, so none is split: "abc"
    // with limit 2 gives "ab…", while "ab" comes back whole.
    if (characters++ == limit) return std::string(utf8.substr(0, i)) + "\u2026";
  }
  return std::string(utf8);
}

}  // namespace platform
