// How the toolkit really draws a label's text: the font Pango chose for the
// first run of its layout, and the attributes it applies to that run.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/control.h"
#include "platform/testing.h"

namespace testing_support {

struct DrawnFont {
  std::string family;  // the face Pango really found
  double pixels = 0;   // its size, in pixels
  bool bold = false;
  bool italic = false;
  bool underline = false;
  unsigned colour = 0;  // 0xRRGGBB; black when no colour is set
};

// The font of the first run of a GtkLabel's layout.
inline DrawnFont DrawnFontOf(GtkWidget* label) {
  DrawnFont drawn;
  g_autoptr(PangoLayoutIter) iter = pango_layout_get_iter(gtk_label_get_layout(GTK_LABEL(label)));
  PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter);
  if (run && run->item->analysis.font) {
    g_autoptr(PangoFontDescription) font = pango_font_describe_with_absolute_size(run->item->analysis.font);
    drawn.family = pango_font_description_get_family(font) ? pango_font_description_get_family(font) : "";
    drawn.pixels = pango_font_description_get_size(font) / double(PANGO_SCALE);
    drawn.bold = pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD;
    drawn.italic = pango_font_description_get_style(font) != PANGO_STYLE_NORMAL;
    for (GSList* a = run->item->analysis.extra_attrs; a; a = a->next) {
      const auto* attribute = static_cast<const PangoAttribute*>(a->data);
      if (attribute->klass->type == PANGO_ATTR_UNDERLINE)
        drawn.underline = reinterpret_cast<const PangoAttrInt*>(attribute)->value != PANGO_UNDERLINE_NONE;
      if (attribute->klass->type == PANGO_ATTR_FOREGROUND) {
        const PangoColor& c = reinterpret_cast<const PangoAttrColor*>(attribute)->color;
        drawn.colour = unsigned(c.red >> 8) << 16 | unsigned(c.green >> 8) << 8 | unsigned(c.blue >> 8);
      }
    }
  }
  return drawn;
}

// The same for a label control: its text is the one child of its box.
inline DrawnFont DrawnFontOf(const platform::Control& label) {
  return DrawnFontOf(gtk_bin_get_child(GTK_BIN(platform::WidgetOf(label))));
}

}  // namespace testing_support
