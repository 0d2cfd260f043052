// The program's own reader for its XPM pictures, so that loading them needs
// no image loader module of the toolkit.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

struct Picture {
  int width = 0, height = 0;
  // 0xAARRGGBB, not premultiplied, row by row from the top.
  std::vector<std::uint32_t> pixels;

  // Throw EResourceError for a point or rectangle outside the picture.
  std::uint32_t At(int x, int y) const;
  Picture Crop(int x, int y, int w, int h) const;
};

inline constexpr std::uint32_t TransparentPixel = 0x00000000u;
// The largest width or height a picture may declare.
inline constexpr int MaxPictureSide = 4096;

// Reads an XPM 3 picture in its C source form: the quoted strings in order
// (comments skipped) give "W H NCOLORS CPP", the colour lines and the rows.
// Colours are "#RRGGBB", "#RGB" or "None" under the "c" key; 1 or 2
// characters per pixel. Malformed text throws EResourceError.
Picture ParseXpm(std::string_view text);

// Every pixel of the bottom-left pixel's colour becomes transparent: the
// transparency rule of the button glyphs.
void MakeBottomLeftTransparent(Picture& picture);

}  // namespace platform
