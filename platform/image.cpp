/*
 * Paints one pixbuf unscaled on a GTK drawing area: SetPicture stores it and queues a redraw, and
 * the draw handler paints whatever is stored by then, or nothing.
 */
#include "platform/image.h"

#include <gtk/gtk.h>

#include "platform/support/pixbufs.h"
#include "platform/access/widget_access.h"

namespace platform {

struct Image::Parts {
  GObjectPtr<GdkPixbuf> picture;

  static gboolean Draw(GtkWidget*, cairo_t* cr, gpointer data) {
    const Parts& parts = *static_cast<Image*>(data)->parts_;
    if (!parts.picture) return FALSE;
    gdk_cairo_set_source_pixbuf(cr, parts.picture.get(), 0, 0);
    cairo_paint(cr);
    return FALSE;
  }
};

Image::Image(std::string_view name) : Control(name, gtk_drawing_area_new()), parts_(std::make_unique<Parts>()) {
  g_signal_connect(WidgetOf(*this), "draw", G_CALLBACK(Parts::Draw), this);
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) atk_object_set_role(accessible, ATK_ROLE_IMAGE);
}

Image::~Image() = default;

void Image::SetPicture(const PictureName& picture) {
  // If loading throws, the assignment never happens: the old picture stays and no redraw is
  // queued.
  parts_->picture = LoadPixbuf(picture);
  gtk_widget_queue_draw(WidgetOf(*this));
}

}  // namespace platform
