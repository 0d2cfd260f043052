// Turns one of the program's XPM pictures into a PNG file, for the desktop's
// icon theme. It reads the picture with the program's own XPM reader, so the
// installed icon is exactly what the window shows, and writes it with
// gdk-pixbuf.
//
//   xpm_to_png <picture.xpm> <output.png> [<width> <height>]
//
// With a size given, a picture of any other size is refused rather than
// scaled: the icon theme's folder names promise that size.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/gobject_ptr.h"
#include "platform/xpm.h"

namespace {

std::string ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot open ") + path);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw std::runtime_error(std::string("cannot read ") + path);
  return text.str();
}

int ParseSide(const char* text) {
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < 1 || value > platform::MaxPictureSide)
    throw std::runtime_error(std::string("not a picture side: ") + text);
  return static_cast<int>(value);
}

// The picture's pixels are 0xAARRGGBB, not premultiplied, which is also what
// a pixbuf with alpha holds, byte by byte as R, G, B, A.
platform::GObjectPtr<GdkPixbuf> ToPixbuf(const platform::Picture& picture) {
  auto pixbuf = platform::GObjectPtr<GdkPixbuf>::Adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height));
  if (!pixbuf) throw std::runtime_error("out of memory for the picture");
  guchar* rows = gdk_pixbuf_get_pixels(pixbuf.get());
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < picture.height; ++y) {
    guchar* out = rows + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < picture.width; ++x) {
      const std::uint32_t argb = picture.At(x, y);
      *out++ = static_cast<guchar>(argb >> 16);
      *out++ = static_cast<guchar>(argb >> 8);
      *out++ = static_cast<guchar>(argb);
      *out++ = static_cast<guchar>(argb >> 24);
    }
  }
  return pixbuf;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <picture.xpm> <output.png> [<width> <height>]\n", argv[0]);
    return 2;
  }
  try {
    const platform::Picture picture = platform::ParseXpm(ReadWholeFile(argv[1]));
    if (argc == 5) {
      const int width = ParseSide(argv[3]), height = ParseSide(argv[4]);
      if (picture.width != width || picture.height != height) {
        std::fprintf(stderr, "%s: %s is %dx%d, not %dx%d\n", argv[0], argv[1], picture.width, picture.height,
                     width, height);
        return 1;
      }
    }
    auto pixbuf = ToPixbuf(picture);
    GError* error = nullptr;
    if (!gdk_pixbuf_save(pixbuf.get(), argv[2], "png", &error, nullptr)) {
      std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], error ? error->message : "unknown error");
      if (error) g_error_free(error);
      std::remove(argv[2]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s: %s\n", argv[0], argv[1], e.what());
    return 1;
  }
  return 0;
}
