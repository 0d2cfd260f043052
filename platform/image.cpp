#include "platform/image.h"

#include <gtk/gtk.h>

#include "platform/pixbufs.h"

namespace platform {

Image::Image(std::string_view name) : Control(name, gtk_drawing_area_new()) {
  g_signal_connect(Widget(), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer data) -> gboolean {
    auto* self = static_cast<Image*>(data);
    if (!self->pixbuf_) return FALSE;
    gdk_cairo_set_source_pixbuf(cr, static_cast<GdkPixbuf*>(self->pixbuf_), 0, 0);
    cairo_paint(cr);
    return FALSE;
  }), this);
  if (AtkObject* accessible = gtk_widget_get_accessible(Widget())) atk_object_set_role(accessible, ATK_ROLE_IMAGE);
  SetAccessibleName(AnsiString(Name()));
}

Image::~Image() {
  if (pixbuf_) g_object_unref(pixbuf_);
}

void Image::SetPicture(const PictureName& picture) {
  auto pixbuf = ToPixbuf(LoadPicture(picture));
  if (pixbuf_) g_object_unref(pixbuf_);
  pixbuf_ = g_object_ref(pixbuf.get());
  width_ = gdk_pixbuf_get_width(pixbuf.get());
  height_ = gdk_pixbuf_get_height(pixbuf.get());
  gtk_widget_queue_draw(Widget());
}

}  // namespace platform
