// The program's text model. Its own strings are 8-bit Windows-1251 text
// (AnsiString); the page engine speaks UTF-16 (WideString); the toolkit speaks
// UTF-8. Conversions to Windows-1251 turn a character the code page lacks into
// '?', as the system's default character.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

using AnsiString = std::string;      // Windows-1251 bytes
using WideString = std::u16string;   // UTF-16 code units

inline constexpr char DefaultAnsiChar = '?';

// Windows-1251 byte 0x80..0xFF to its UTF-16 code unit. 0x98 is undefined in
// the code page and maps to U+0098 both ways, as the system does.
inline constexpr std::array<char16_t, 128> Cp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
};

constexpr char16_t AnsiCharToWide(unsigned char c) {
  return c < 0x80 ? char16_t(c) : Cp1251High[c - 0x80];
}

// A code point to its Windows-1251 byte, or DefaultAnsiChar.
constexpr char WideCharToAnsi(char32_t code) {
  if (code < 0x80) return char(code);
  if (code >= 0x0410 && code <= 0x044F) return char(0xC0 + (code - 0x0410));
  for (std::size_t i = 0; i < 64; ++i)
    if (Cp1251High[i] == code) return char(0x80 + i);
  return DefaultAnsiChar;
}

WideString AnsiToWide(std::string_view ansi);
AnsiString WideToAnsi(std::u16string_view wide);
std::string AnsiToUtf8(std::string_view ansi);
// Invalid UTF-8 sequences become DefaultAnsiChar, one per bad byte.
AnsiString Utf8ToAnsi(std::string_view utf8);
// Invalid UTF-8 becomes U+FFFD.
WideString Utf8ToWide(std::string_view utf8);
// Unpaired surrogates become U+FFFD.
std::string WideToUtf8(std::u16string_view wide);

// What a widget is given to lay out of a text that may be long: its first
// `limit` characters, and "…" when there were more. The toolkit shapes all of
// any text it is handed however little of it shows, which for an address of
// megabytes takes seconds and hundreds of megabytes.
inline constexpr std::size_t DisplayTextLimit = 2000;
std::string DisplayPrefix(std::string_view utf8, std::size_t limit = DisplayTextLimit);

namespace detail {
// A UTF-8 source literal turned into Windows-1251 while compiling.
template <std::size_t N>
struct Utf8Literal {
  std::array<char, N> bytes{};
  std::size_t size = 0;

  consteval Utf8Literal(const char (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      auto lead = static_cast<unsigned char>(utf8[i]);
      char32_t code = 0;
      std::size_t extra = 0;
      if (lead < 0x80) { code = lead; }
      else if ((lead & 0xE0) == 0xC0) { code = lead & 0x1F; extra = 1; }
      else if ((lead & 0xF0) == 0xE0) { code = lead & 0x0F; extra = 2; }
      else { code = lead & 0x07; extra = 3; }
      for (std::size_t k = 1; k <= extra; ++k)
        code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      i += extra + 1;
      char ansi = WideCharToAnsi(code);
      if (ansi == DefaultAnsiChar && code != U'?')
        throw "character outside Windows-1251 in a program string";
      bytes[size++] = ansi;
    }
  }
};

template <Utf8Literal Text>
struct AnsiStorage {
  static constexpr auto value = Text;
};
}  // namespace detail

// "Старт!"_a is the Windows-1251 text of a UTF-8 source literal, converted
// while compiling; a character outside the code page does not compile.
template <detail::Utf8Literal Text>
AnsiString operator""_a() {
  return AnsiString(detail::AnsiStorage<Text>::value.bytes.data(), detail::AnsiStorage<Text>::value.size);
}

}  // namespace platform
