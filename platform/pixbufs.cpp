/*
 * Looks up embedded pictures by name in the program's GResource data, parses them as XPM and
 * copies the pixels into GdkPixbufs. LoadPicture gives the parsed form and ToPixbuf converts it. A
 * missing picture or a failed image allocation throws EResourceError.
 */
#include "platform/pixbufs.h"

#include <gio/gio.h>

#include "platform/errors.h"

namespace platform {
namespace {

std::string ResourcePath(const PictureName& name) { return "/trundel/pictures/" + name; }

}  // namespace

bool PictureExists(const PictureName& name) {
  return g_resources_get_info(ResourcePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr, nullptr,
                              nullptr);
}

Picture LoadPicture(const PictureName& name) {
  GBytes* bytes = g_resources_lookup_data(ResourcePath(name).c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!bytes) throw EResourceError("Picture not found: " + name);
  gsize size = 0;
  const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  try {
    // The parser reads straight from the resource's bytes, so they are released only once it has
    // returned or thrown.
    Picture picture = ParseXpm(std::string_view(data, size));
    g_bytes_unref(bytes);
    return picture;
  } catch (...) {
    g_bytes_unref(bytes);
    throw;
  }
}

GObjectPtr<GdkPixbuf> ToPixbuf(const Picture& picture) {
  auto pixbuf = GObjectPtr<GdkPixbuf>::Adopt(
      gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, picture.width, picture.height));
  if (!pixbuf) throw EResourceError("Cannot make an image");
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf.get());
  int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t argb = picture.At(x, y);
      // Rows start stride bytes apart, which can be more than width * 4. The value 0x80FF0000 is
      // stored as 255, 0, 0, 128.
      guchar* p = pixels + y * stride + x * 4;
      p[0] = (argb >> 16) & 0xFF;
      p[1] = (argb >> 8) & 0xFF;
      p[2] = argb & 0xFF;
      p[3] = (argb >> 24) & 0xFF;
    }
  return pixbuf;
}

}  // namespace platform
