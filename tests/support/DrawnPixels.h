// Pixels for tests to read: what a widget draws, and what the screen shows.
#pragma once

#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace testing_support {

// The pixels of a rectangle, row by row, as 0xRRGGBB.
class Pixels {
 public:
  int Width() const noexcept { return width_; }
  int Height() const noexcept { return height_; }
  // The colour at a point.
  std::uint32_t At(int x, int y) const { return pixels_.at(std::size_t(y) * std::size_t(width_) + std::size_t(x)); }
  // How many of the pixels are as `wanted` says.
  template <typename Wanted>
  long Count(Wanted wanted) const {
    long count = 0;
    for (std::uint32_t pixel : pixels_) count += wanted(pixel) ? 1 : 0;
    return count;
  }

 protected:
  int width_ = 0, height_ = 0;
  std::vector<std::uint32_t> pixels_;
};

// What a widget draws, rendered off the screen the way the toolkit paints it
// on the screen: the widget and its children, on a black ground, so that a
// part the widget leaves unpainted reads as black.
class DrawnPixels : public Pixels {
 public:
  explicit DrawnPixels(GtkWidget* widget) {
    width_ = gtk_widget_get_allocated_width(widget);
    height_ = gtk_widget_get_allocated_height(widget);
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
};

// What the X server has on the screen in a part of a window: what was drawn
// there last, as the user sees it. A part it cannot read reads as empty.
class ScreenPixels : public Pixels {
 public:
  ScreenPixels(GdkWindow* window, const GdkRectangle& area) {
    g_autoptr(GdkPixbuf) shot =
        window ? gdk_pixbuf_get_from_window(window, area.x, area.y, area.width, area.height) : nullptr;
    if (!shot) return;
    width_ = gdk_pixbuf_get_width(shot);
    height_ = gdk_pixbuf_get_height(shot);
    const int channels = gdk_pixbuf_get_n_channels(shot), stride = gdk_pixbuf_get_rowstride(shot);
    const guchar* data = gdk_pixbuf_get_pixels(shot);
    pixels_.reserve(std::size_t(width_) * std::size_t(height_));
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) {
        const guchar* p = data + y * stride + x * channels;
        pixels_.push_back((std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]);
      }
  }
  // The widget's own area of its window.
  explicit ScreenPixels(GtkWidget* widget) : ScreenPixels(gtk_widget_get_window(widget), AreaOf(widget)) {}

  bool Read() const noexcept { return !pixels_.empty(); }

 private:
  static GdkRectangle AreaOf(GtkWidget* widget) {
    GtkAllocation area;
    gtk_widget_get_allocation(widget, &area);
    return area;
  }
};

}  // namespace testing_support
