#include "platform/support/stylesheet.h"

#include <gtk/gtk.h>

#include <cmath>
#include <memory>
#include <string>

#include "platform/errors.h"
#include "platform/support/gobject_ptr.h"

namespace platform {
namespace {

void AddProvider(GtkCssProvider* provider, int priority) {
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider), guint(priority));
}

}  // namespace

void LoadStylesheet() {
  auto provider = GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_resource(provider.get(), "/trundel/trundel.css");
  AddProvider(provider.get(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The font size follows the screen's resolution; the stylesheet's pixels
  // would not (the toolkit scales points by it, never pixels). One rule
  // above the stylesheet sets it for every widget.
  std::string font_rule = "* { font-size: " + std::to_string(ScaledFontHeight(WindowFontPixels)) + "px; }";
  auto font_size = GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_data(font_size.get(), font_rule.c_str(), -1, nullptr);
  AddProvider(font_size.get(), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
}

double ScreenResolution() {
  GdkScreen* screen = gdk_screen_get_default();
  double dpi = screen ? gdk_screen_get_resolution(screen) : DesignedResolution;
  return dpi > 0 ? dpi : DesignedResolution;
}

int ScaledFontHeight(int designed_pixels) {
  return static_cast<int>(std::lround(designed_pixels * ScreenResolution() / DesignedResolution));
}

int MeasuredTextHeight() {
  auto context = GObjectPtr<PangoContext>::Adopt(gdk_pango_context_get());
  g_autoptr(PangoFontDescription) font = pango_font_description_new();
  pango_font_description_set_family(font, SansFace);
  // The font height is first scaled by the ratio of the resolutions.
  pango_font_description_set_absolute_size(font, ScaledFontHeight(WindowFontPixels) * PANGO_SCALE);
  // Pango declares no automatic cleanup for its metrics.
  std::unique_ptr<PangoFontMetrics, decltype(&pango_font_metrics_unref)> metrics(
      pango_context_get_metrics(context.get(), font, nullptr), pango_font_metrics_unref);
  return PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics.get()) +
                           pango_font_metrics_get_descent(metrics.get()));
}

}  // namespace platform
