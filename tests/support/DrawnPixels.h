// What a widget draws, rendered off the screen the way the toolkit paints it
// on the screen: the widget and its children, on a black ground, so that a
// part the widget leaves unpainted reads as black.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

class DrawnPixels {
 public:
  explicit DrawnPixels(GtkWidget* widget)
      : width_(gtk_widget_get_allocated_width(widget)), height_(gtk_widget_get_allocated_height(widget)) {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_), cairo_surface_destroy);
    {
      std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
      gtk_widget_draw(widget, cr.get());
    }
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    pixels_.reserve(std::size_t(width_) * std::size_t(height_));
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        pixels_.push_back(*reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4) & 0xFFFFFFu);
  }

  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  // The colour at a point, as 0xRRGGBB.
  std::uint32_t At(int x, int y) const { return pixels_.at(std::size_t(y) * std::size_t(width_) + std::size_t(x)); }

 private:
  int width_, height_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace testing_support
