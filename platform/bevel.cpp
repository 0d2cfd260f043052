#include "platform/bevel.h"

#include <gtk/gtk.h>

#include "platform/access/widget_access.h"

namespace platform {

Bevel::Bevel(std::string_view name) : Control(name, gtk_drawing_area_new()) {
  // The stylesheet gives the frame its colours; the area takes no input.
  gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "trundel-bevel");
  g_signal_connect(WidgetOf(*this), "draw", G_CALLBACK(+[](GtkWidget* widget, cairo_t* cr, gpointer) -> gboolean {
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    gtk_render_frame(style, cr, 0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return FALSE;
  }), nullptr);
}

}  // namespace platform
