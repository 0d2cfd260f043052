// The picture reader: any text either fails with a resource error or gives a
// picture that is whole, that crops as its bounds say, and that reads back
// the same when written out again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "Check.h"
#include "platform/errors.h"
#include "platform/xpm.h"

using namespace platform;

namespace {

// Pixel codes that need no escape inside a C string.
constexpr std::string_view CodeCharacters =
    ".#+@$%&*=-;>,')!~{]^/(_:<[}|1234567890abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ`";

// The picture as XPM text, or "" when it has more colours than two code
// characters can name.
std::string Write(const Picture& picture) {
  std::map<std::uint32_t, std::string> codes;
  for (std::uint32_t pixel : picture.pixels) codes.emplace(pixel, "");
  const std::size_t n = CodeCharacters.size();
  int cpp = codes.size() <= n ? 1 : 2;
  if (codes.size() > n * n) return "";
  std::size_t next = 0;
  for (auto& [pixel, code] : codes) {
    code = cpp == 1 ? std::string(1, CodeCharacters[next]) : std::string{CodeCharacters[next / n], CodeCharacters[next % n]};
    ++next;
  }
  std::string text = "/* XPM */\nstatic char* picture[] = {\n\"" + std::to_string(picture.width) + " " +
                     std::to_string(picture.height) + " " + std::to_string(codes.size()) + " " +
                     std::to_string(cpp) + "\",\n";
  static constexpr char Hex[] = "0123456789ABCDEF";
  for (const auto& [pixel, code] : codes) {
    std::string colour = "None";
    if (pixel != TransparentPixel) {
      colour = "#";
      for (int shift = 20; shift >= 0; shift -= 4) colour += Hex[(pixel >> shift) & 0xF];
    }
    text += "\"" + code + " c " + colour + "\",\n";
  }
  for (int y = 0; y < picture.height; ++y) {
    text += "\"";
    for (int x = 0; x < picture.width; ++x) text += codes[picture.At(x, y)];
    text += "\",\n";
  }
  return text + "};\n";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Picture picture;
  try {
    picture = ParseXpm(text);
  } catch (const EResourceError&) {
    return 0;
  }
  FUZZ_CHECK(picture.width >= 1 && picture.width <= MaxPictureSide);
  FUZZ_CHECK(picture.height >= 1 && picture.height <= MaxPictureSide);
  FUZZ_CHECK(picture.pixels.size() == std::size_t(picture.width) * std::size_t(picture.height));
  for (std::uint32_t pixel : picture.pixels) FUZZ_CHECK(pixel == TransparentPixel || (pixel >> 24) == 0xFF);

  // A rectangle from the input's first bytes: inside the picture it crops,
  // outside it fails.
  auto signed_byte = [&](std::size_t i) { return i < size ? int(static_cast<std::int8_t>(data[i])) : 0; };
  int x = signed_byte(0), y = signed_byte(1), w = signed_byte(2), h = signed_byte(3);
  bool inside = x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= picture.width && y + h <= picture.height;
  try {
    Picture part = picture.Crop(x, y, w, h);
    FUZZ_CHECK(inside);
    FUZZ_CHECK(part.pixels.size() == std::size_t(w) * std::size_t(h));
    for (int row = 0; row < h; ++row)
      for (int column = 0; column < w; ++column) FUZZ_CHECK(part.At(column, row) == picture.At(x + column, y + row));
  } catch (const EResourceError&) {
    FUZZ_CHECK(!inside);
  }
  try {
    picture.At(x, y);
    FUZZ_CHECK(x >= 0 && y >= 0 && x < picture.width && y < picture.height);
  } catch (const EResourceError&) {
    FUZZ_CHECK(!(x >= 0 && y >= 0 && x < picture.width && y < picture.height));
  }

  // Written out and read again, the picture is the same.
  std::string written = Write(picture);
  if (!written.empty()) {
    Picture again = ParseXpm(written);
    FUZZ_CHECK(again.width == picture.width && again.height == picture.height);
    FUZZ_CHECK(again.pixels == picture.pixels);
  }

  // The glyphs' transparency rule leaves no pixel of the key colour.
  std::uint32_t key = picture.At(0, picture.height - 1);
  MakeBottomLeftTransparent(picture);
  for (std::uint32_t pixel : picture.pixels) FUZZ_CHECK(pixel != key || key == TransparentPixel);
  FUZZ_CHECK(picture.At(0, picture.height - 1) == TransparentPixel);
  return 0;
}
