// The address box's drop-down arrow under a dark theme: the theme makes
// text light, while the button keeps its classic face, and the arrow must
// stay drawn in a colour that shows on that face.
#include <gtk/gtk.h>

#include <cstdlib>
#include <string>

#include "browser/WebUnit.h"
#include "platform/message_loop.h"
#include "platform/testing.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

struct Pixel {
  int r, g, b;
  friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The button as the toolkit paints it.
class Picture {
 public:
  explicit Picture(GtkWidget* widget)
      : width_(gtk_widget_get_allocated_width(widget)), height_(gtk_widget_get_allocated_height(widget)),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_)) {
    cairo_t* cr = cairo_create(surface_);
    gtk_widget_draw(widget, cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface_);
  }
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  int Width() const { return width_; }
  int Height() const { return height_; }
  Pixel At(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    const unsigned char* p = row + 4 * x;
    return {p[2], p[1], p[0]};
  }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
};

GtkWidget* ArrowButton(const ComboBox& box) {
  GtkWidget* found = nullptr;
  gtk_container_forall(
      GTK_CONTAINER(WidgetOf(box)),
      [](GtkWidget* child, gpointer data) {
        if (GTK_IS_BUTTON(child)) *static_cast<GtkWidget**>(data) = child;
      },
      &found);
  return found;
}

int Brightness(const GdkRGBA& colour) { return static_cast<int>((colour.red + colour.green + colour.blue) * 255 / 3); }

class DarkThemeTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }
  void UseDarkTheme() {
    // What GTK_THEME=Adwaita:dark gives a program at its start, switched on
    // while it runs.
    g_object_set(gtk_settings_get_default(), "gtk-theme-name", "Adwaita", "gtk-application-prefer-dark-theme", TRUE,
                 nullptr);
    RunFor(std::chrono::milliseconds(100));
  }
};

TEST_F(DarkThemeTest, AddressBoxArrowStaysVisibleOnItsFace) {
  StartProgramAndSettle();
  UseDarkTheme();
  // The theme is dark: a plain label's text is light.
  GtkWidget* probe = gtk_label_new("x");
  GdkRGBA text;
  gtk_style_context_get_color(gtk_widget_get_style_context(probe), GTK_STATE_FLAG_NORMAL, &text);
  g_object_ref_sink(probe);
  gtk_widget_destroy(probe);
  g_object_unref(probe);
  ASSERT_GT(Brightness(text), 160) << "the dark theme is not in use";

  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    Main().ComboBox.SetEnabled(enabled);
    RunFor(std::chrono::milliseconds(50));
    GtkWidget* button = ArrowButton(Main().ComboBox);
    ASSERT_NE(button, nullptr);
    Picture picture(button);
    ASSERT_GT(picture.Width(), 8);
    ASSERT_GT(picture.Height(), 8);
    // The face, inside the frame, and the arrow's middle, one row under the
    // top edge of its base.
    Pixel face = picture.At(3, 3);
    int ax = picture.Width() / 2, ay = picture.Height() / 2 - 1;
    Pixel arrow = picture.At(ax, ay);
    EXPECT_EQ(face, (Pixel{0xd4, 0xd0, 0xc8}));
    int contrast = std::abs(face.r - arrow.r) + std::abs(face.g - arrow.g) + std::abs(face.b - arrow.b);
    EXPECT_GT(contrast, enabled ? 300 : 100) << "arrow " << arrow.r << "," << arrow.g << "," << arrow.b;
  }
}

}  // namespace
