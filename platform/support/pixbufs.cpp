/*
 * Turns embedded pictures into owned pixbufs: one function decodes a resource by name, the others
 * derive a colour-keyed copy or a rectangle from a picture already loaded. A failed load or an
 * unsuitable size throws EResourceError.
 */
#include "platform/support/pixbufs.h"

#include <gio/gio.h>

#include <cstddef>
#include <cstdint>

#include "platform/errors.h"

namespace platform {
namespace {

std::string ResourcePath(const PictureName& name) { return "/trundel/pictures/" + name; }

}  // namespace

GObjectPtr<GdkPixbuf> LoadPixbuf(const PictureName& name) {
  g_autoptr(GError) error = nullptr;
  auto pixbuf = GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_resource(ResourcePath(name).c_str(), &error));
  if (!pixbuf) throw EResourceError("Picture " + name + " cannot be read: " + (error ? error->message : "no reason"));
  return pixbuf;
}

GObjectPtr<GdkPixbuf> WithBottomLeftTransparent(GdkPixbuf* picture) {
  const int width = gdk_pixbuf_get_width(picture), height = gdk_pixbuf_get_height(picture);
  // The key is read as three bytes, which needs at least one pixel and 8-bit samples.
  if (width < 1 || height < 1 || gdk_pixbuf_get_bits_per_sample(picture) != 8)
    throw EResourceError("Picture of " + std::to_string(width) + " x " + std::to_string(height) +
                         " has no bottom-left pixel");
  // Rows run top down, possibly padded, so the stride counts: with height 16 and stride 48 the
  // bottom row starts at byte 720.
  const guchar* key = gdk_pixbuf_read_pixels(picture) +
                      std::ptrdiff_t(height - 1) * gdk_pixbuf_get_rowstride(picture);
  auto result = GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_add_alpha(picture, TRUE, key[0], key[1], key[2]));
  if (!result) throw EResourceError("Cannot make an image");
  return result;
}

// In a picture 100 wide, x 90 with width 10 fits, while width 11 reaches 101 and throws.
GObjectPtr<GdkPixbuf> PartOf(GdkPixbuf* picture, int x, int y, int width, int height) {
  const int whole_width = gdk_pixbuf_get_width(picture), whole_height = gdk_pixbuf_get_height(picture);
  // Sums in 64 bits, so that no rectangle can overflow its way inside.
  if (x < 0 || y < 0 || width < 1 || height < 1 || std::int64_t{x} + width > whole_width ||
      std::int64_t{y} + height > whole_height)
    throw EResourceError("Picture part " + std::to_string(width) + " x " + std::to_string(height) + " at (" +
                         std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                         std::to_string(whole_width) + " x " + std::to_string(whole_height) + " picture");
  // The part holds a reference to the picture, so the caller may drop its own first.
  return GObjectPtr<GdkPixbuf>::Adopt(gdk_pixbuf_new_subpixbuf(picture, x, y, width, height));
}

}  // namespace platform
