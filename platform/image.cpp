#include "platform/image.h"

#include <gtk/gtk.h>

#include "platform/internal/pixbufs.h"
#include "platform/internal/widget.h"

namespace platform {

Image::Image(std::string_view name) : Control(name, gtk_drawing_area_new()) {
  g_signal_connect(WidgetOf(*this), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
    auto* self = static_cast<Image*>(data);
    if (!self->picture_) return FALSE;
    gdk_cairo_set_source_pixbuf(cr, PixbufOf(self->picture_), 0, 0);
    cairo_paint(cr);
    return FALSE;
  }), this);
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) atk_object_set_role(accessible, ATK_ROLE_IMAGE);
}

void Image::SetPicture(const PictureName& picture) {
  picture_ = Keep(LoadPixbuf(picture));
  width_ = gdk_pixbuf_get_width(PixbufOf(picture_));
  height_ = gdk_pixbuf_get_height(PixbufOf(picture_));
  gtk_widget_queue_draw(WidgetOf(*this));
}

}  // namespace platform
