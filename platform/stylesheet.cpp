/*
 * Installs the program's CSS for the default screen and measures the height of the window font at
 * that screen's resolution.
 */
#include "platform/stylesheet.h"

#include <gtk/gtk.h>

#include <cmath>

#include "platform/errors.h"
#include "platform/gobject_ptr.h"

namespace platform {

void LoadStylesheet() {
  auto provider = GObjectPtr<GtkCssProvider>::Adopt(gtk_css_provider_new());
  gtk_css_provider_load_from_resource(provider.get(), "/trundel/trundel.css");
  // The screen takes its own reference, so the provider outlives this function.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider.get()),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

int MeasuredTextHeight() {
  GdkScreen* screen = gdk_screen_get_default();
  double dpi = screen ? gdk_screen_get_resolution(screen) : 96.0;
  // GDK reports -1 when no resolution has been set.
  if (dpi <= 0) dpi = 96.0;
  auto context = GObjectPtr<PangoContext>::Adopt(gdk_pango_context_get());
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, SansFace);
  // The font height is first scaled by the ratio of the resolutions.
  pango_font_description_set_absolute_size(font, WindowFontPixels * dpi / 96.0 * PANGO_SCALE);
  PangoFontMetrics* metrics = pango_context_get_metrics(context.get(), font, nullptr);
  // Ascent and descent are added in Pango units and rounded up once: 10.2 and 2.3 pixels give 13,
  // where rounding each first would give 14.
  int height = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
  pango_font_metrics_unref(metrics);
  pango_font_description_free(font);
  return height;
}

}  // namespace platform
