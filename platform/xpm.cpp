/*
 * Turns the text of an XPM picture, which is a piece of C source, into 32-bit pixels. ParseXpm
 * first collects the quoted strings and then reads them by position: one header, the colour lines,
 * the pixel rows. Each stage checks what the next one relies on, and a fault in the text leaves as
 * an EResourceError, so a half-filled picture is never returned. Picture's methods then work on
 * the finished array, which holds the rows one after another from the top.
 */
#include "platform/xpm.h"

#include <cstddef>
#include <string>

#include "platform/errors.h"

namespace platform {
namespace {

// Being noreturn, it lets ParseColour end in a call to it with no return value after it.
[[noreturn]] void Fail(const std::string& fault) { throw EResourceError("XPM picture: " + fault); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A pixel code or other token for a message; bytes that would not print are
// shown as \xNN so the message stays readable whatever the input holds.
std::string Quote(std::string_view token) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string quoted = "'";
  for (char c : token) {
    // Without the unsigned step a byte above 0x7F could be negative, and the shift below would
    // index before the start of kHex.
    auto byte = static_cast<unsigned char>(c);
    // The backslash is escaped too, as \x5C, so that a literal \x41 in the input cannot be
    // mistaken for an escaped byte.
    if (byte >= 0x20 && byte < 0x7F && c != '\\') {
      quoted += c;
    } else {
      quoted += "\\x";
      quoted += kHex[byte >> 4];
      quoted += kHex[byte & 0x0F];
    }
  }
  return quoted + "'";
}

// The quoted strings of the C source in order. Comments are skipped so that a
// quote inside one is not taken for data; only the escapes \\ and \" occur in
// pictures, so any other is a fault.
std::vector<std::string> QuotedStrings(std::string_view text) {
  std::vector<std::string> strings;
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '*') {
      std::size_t end = text.find("*/", i + 2);
      if (end == std::string_view::npos) Fail("a comment is not closed");
      i = end + 2;
    } else if (text[i] == '/' && i + 1 < text.size() && text[i + 1] == '/') {
      std::size_t end = text.find('\n', i + 2);
      // A line comment with no line end after it runs to the end of the text, which is no fault.
      i = end == std::string_view::npos ? text.size() : end + 1;
    } else if (text[i] == '"') {
      std::string number = std::to_string(strings.size() + 1);
      std::string value;
      ++i;
      for (;;) {
        if (i >= text.size()) Fail("quoted string " + number + " is not closed");
        char c = text[i++];
        if (c == '"') break;
        if (c == '\n' || c == '\r') Fail("quoted string " + number + " is broken by a line end");
        if (c == '\\') {
          // The backslash may have been the last character, so the end is checked again before the
          // next read.
          if (i >= text.size()) Fail("quoted string " + number + " is not closed");
          c = text[i++];
          if (c != '\\' && c != '"')
            Fail("quoted string " + number + " holds the unsupported escape " + Quote(std::string(1, '\\') + c));
        }
        value += c;
      }
      // Neighbouring strings are not joined as a C compiler would join them: "ab" "cd" gives two
      // entries.
      strings.push_back(std::move(value));
    } else {
      // The C code around the strings is passed over unchecked.
      ++i;
    }
  }
  return strings;
}

// The words are views into the line, so its storage must outlive them. Runs of blanks give no
// empty words, and a blank line gives no words at all.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    std::size_t start = i;
    while (i < line.size() && !IsBlank(line[i])) ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A header number: decimal digits only, and few enough that no overflow can
// occur before the range checks.
int HeaderNumber(std::string_view word, const char* what) {
  // Seven digits reach 9999999 at most, which fits an int. Leading zeros count towards the seven.
  if (word.empty() || word.size() > 7) Fail(std::string("the ") + what + " " + Quote(word) + " is no number in range");
  int value = 0;
  for (char c : word) {
    // Signs are refused here as well, so the result is never negative.
    if (c < '0' || c > '9') Fail(std::string("the ") + what + " " + Quote(word) + " is no number");
    value = value * 10 + (c - '0');
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Folds ASCII letters only, and by hand, so the locale has no say in it.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
    char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
    if (x != y) return false;
  }
  return true;
}

// "None", "#RRGGBB", or "#RGB" (each digit doubled, as in stylesheets).
std::uint32_t ParseColour(std::string_view value, const std::string& where) {
  if (EqualsIgnoringCase(value, "None")) return TransparentPixel;
  if (value.size() == 7 || value.size() == 4) {
    if (value[0] == '#') {
      std::uint32_t rgb = 0;
      bool valid = true;
      for (char c : value.substr(1)) {
        int digit = HexDigit(c);
        if (digit < 0) { valid = false; break; }
        // The short form shifts in a whole byte per digit: #F80 gives FF, 88, 00 and so the same
        // value as #FF8800.
        rgb = value.size() == 7 ? (rgb << 4) | std::uint32_t(digit) : (rgb << 8) | std::uint32_t(digit * 0x11);
      }
      if (valid) return 0xFF000000u | rgb;
    }
  }
  // A wrong length, a missing # and a bad digit all end up here.
  Fail(where + " has the unknown colour " + Quote(value) + " (expected #RRGGBB, #RGB or None)");
}

bool IsColourKey(std::string_view word) {
  return word == "c" || word == "m" || word == "s" || word == "g" || word == "g4";
}

// The colour of a colour line's "c" key; the other keys (mono, grey,
// symbolic name) are read past. A value may hold blanks, up to the next key.
std::uint32_t ColourOf(std::string_view keys, const std::string& where) {
  std::vector<std::string_view> words = Words(keys);
  if (words.empty()) Fail(where + " has no colour");
  std::string colour;
  bool has_colour = false;
  for (std::size_t i = 0; i < words.size();) {
    std::string_view key = words[i++];
    if (!IsColourKey(key)) Fail(where + " has " + Quote(key) + " where a colour key belongs");
    std::string value;
    // "s light sky c #FFF" gives s the value "light sky" and c the value "#FFF"; several blanks
    // inside a value shrink to one.
    while (i < words.size() && !IsColourKey(words[i])) {
      if (!value.empty()) value += ' ';
      value += words[i++];
    }
    if (value.empty()) Fail(where + " has no value for the key " + Quote(key));
    if (key == "c") {
      // Only c is checked for repeats, since the other values are dropped.
      if (has_colour) Fail(where + " gives the c key twice");
      colour = std::move(value);
      has_colour = true;
    }
  }
  if (!has_colour) Fail(where + " has no c colour");
  return ParseColour(colour, where);
}

// Reads the code as a big-endian number: "ab" is 0x6162, or 24930. A code of cpp characters stays
// below 1 << (8 * cpp), the size of the table it indexes.
std::size_t CodeIndex(std::string_view code) {
  std::size_t index = 0;
  for (char c : code) index = (index << 8) | static_cast<unsigned char>(c);
  return index;
}

}  // namespace

std::uint32_t Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height)
    throw EResourceError("picture point (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                         std::to_string(width) + " x " + std::to_string(height) + " picture");
  // In a picture 10 wide, point (3, 2) is entry 23.
  return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

// A width or height of 0 is allowed and gives a part without pixels. A part may end exactly at the
// edge: with width 10, x = 8 and w = 2 passes, w = 3 does not.
Picture Picture::Crop(int x, int y, int w, int h) const {
  // Sums in 64 bits, so that no rectangle can overflow its way inside.
  if (x < 0 || y < 0 || w < 0 || h < 0 || std::int64_t{x} + w > width || std::int64_t{y} + h > height)
    throw EResourceError("picture part " + std::to_string(w) + " x " + std::to_string(h) + " at (" +
                         std::to_string(x) + ", " + std::to_string(y) + ") is outside the " + std::to_string(width) +
                         " x " + std::to_string(height) + " picture");
  Picture part;
  part.width = w;
  part.height = h;
  part.pixels.reserve(std::size_t(w) * std::size_t(h));
  for (int row = y; row < y + h; ++row) {
    auto first = pixels.begin() + std::ptrdiff_t(std::size_t(row) * std::size_t(width) + std::size_t(x));
    part.pixels.insert(part.pixels.end(), first, first + w);
  }
  return part;
}

Picture ParseXpm(std::string_view text) {
  std::vector<std::string> strings = QuotedStrings(text);
  if (strings.empty()) Fail("no quoted strings, so no header");

  std::vector<std::string_view> header = Words(strings[0]);
  // Words after the fourth, such as a hotspot, are ignored.
  if (header.size() < 4)
    Fail("the header " + Quote(strings[0]) + " needs width, height, colour count and characters per pixel");
  int width = HeaderNumber(header[0], "width");
  int height = HeaderNumber(header[1], "height");
  int colours = HeaderNumber(header[2], "colour count");
  int cpp = HeaderNumber(header[3], "characters per pixel");
  if (width < 1 || height < 1) Fail("the size " + std::to_string(width) + " x " + std::to_string(height) + " is empty");
  if (width > MaxPictureSide || height > MaxPictureSide)
    Fail("the size " + std::to_string(width) + " x " + std::to_string(height) + " is over " +
         std::to_string(MaxPictureSide));
  if (cpp != 1 && cpp != 2) Fail("characters per pixel must be 1 or 2, not " + std::to_string(cpp));
  // 256 codes for one character, 65536 for two.
  std::size_t codes = std::size_t{1} << (8 * cpp);
  if (colours < 1 || std::size_t(colours) > codes)
    Fail("the colour count " + std::to_string(colours) + " is not between 1 and " + std::to_string(codes));

  // A 16 x 16 picture with 3 colours needs 1 + 3 + 16 = 20 strings; extra ones at the end are
  // ignored.
  std::size_t needed = 1 + std::size_t(colours) + std::size_t(height);
  if (strings.size() < needed)
    Fail("there are " + std::to_string(strings.size()) + " quoted strings; the header asks for " +
         std::to_string(needed));

  // The colour of each possible pixel code, by index into `palette`.
  std::vector<std::uint32_t> palette;
  palette.reserve(std::size_t(colours));
  // -1 marks a code that no colour line has defined.
  std::vector<int> colour_of_code(codes, -1);
  for (int k = 0; k < colours; ++k) {
    const std::string& line = strings[1 + std::size_t(k)];
    std::string where = "colour line " + std::to_string(k + 1);
    if (line.size() < std::size_t(cpp)) Fail(where + " is shorter than its pixel code");
    // The code is cut off by length, not by words, because a blank is a valid code character.
    std::string_view code = std::string_view(line).substr(0, std::size_t(cpp));
    std::string_view keys = std::string_view(line).substr(std::size_t(cpp));
    // Empty keys pass here and fail in ColourOf, which reports the missing colour.
    if (!keys.empty() && !IsBlank(keys[0])) Fail(where + " has no blank after its pixel code");
    std::uint32_t colour = ColourOf(keys, where);
    int& slot = colour_of_code[CodeIndex(code)];
    if (slot >= 0) Fail(where + " repeats the pixel code " + Quote(code));
    slot = int(palette.size());
    palette.push_back(colour);
  }

  // Every row's length is checked before the pixels are allocated, so the
  // allocation never exceeds what the text itself holds.
  std::size_t row_length = std::size_t(width) * std::size_t(cpp);
  std::size_t first_row = 1 + std::size_t(colours);
  for (int y = 0; y < height; ++y) {
    const std::string& row = strings[first_row + std::size_t(y)];
    if (row.size() != row_length)
      Fail("row " + std::to_string(y + 1) + " has " + std::to_string(row.size()) + " characters, not " +
           std::to_string(row_length));
  }

  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.pixels.resize(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y) {
    std::string_view row = strings[first_row + std::size_t(y)];
    for (int x = 0; x < width; ++x) {
      std::string_view code = row.substr(std::size_t(x) * std::size_t(cpp), std::size_t(cpp));
      int index = colour_of_code[CodeIndex(code)];
      if (index < 0)
        Fail("row " + std::to_string(y + 1) + ", column " + std::to_string(x + 1) + " has the unknown pixel code " +
             Quote(code));
      picture.pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] = palette[std::size_t(index)];
    }
  }
  return picture;
}

// Clears every pixel of the corner's colour, wherever it lies, not just the area joined to the
// corner.
void MakeBottomLeftTransparent(Picture& picture) {
  // At would throw on an empty picture.
  if (picture.width < 1 || picture.height < 1) return;
  // The key must be a copy, because the loop overwrites the corner pixel too.
  std::uint32_t key = picture.At(0, picture.height - 1);
  for (std::uint32_t& pixel : picture.pixels)
    if (pixel == key) pixel = TransparentPixel;
}

}  // namespace platform
