#include "platform/status_bar.h"

#include <gtk/gtk.h>

#include "platform/support/gobject_ptr.h"
#include "platform/support/status_text.h"
#include "platform/access/widget_access.h"

namespace platform {
namespace {

gboolean DrawGrip(GtkWidget* widget, cairo_t* cr, gpointer) {
  int w = gtk_widget_get_allocated_width(widget);
  int h = gtk_widget_get_allocated_height(widget);
  // Three diagonal ridges, white over grey, as the classic grip has.
  cairo_set_line_width(cr, 1);
  for (int i = 0; i < 3; ++i) {
    int d = 4 + i * 4;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_move_to(cr, w - d - 0.5, h - 0.5);
    cairo_line_to(cr, w - 0.5, h - d - 0.5);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_move_to(cr, w - d + 1.5, h - 0.5);
    cairo_line_to(cr, w - 0.5, h - d + 1.5);
    cairo_move_to(cr, w - d + 0.5, h - 0.5);
    cairo_line_to(cr, w - 0.5, h - d + 0.5);
    cairo_stroke(cr);
  }
  return FALSE;
}

gboolean PressGrip(GtkWidget* widget, GdkEventButton* event, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (event->button != 1 || !GTK_IS_WINDOW(top)) return FALSE;
  gtk_window_begin_resize_drag(GTK_WINDOW(top), GDK_WINDOW_EDGE_SOUTH_EAST, 1, int(event->x_root),
                               int(event->y_root), event->time);
  return TRUE;
}

// The size grip in the corner: dragging it resizes the window.
GtkWidget* NewSizeGrip() {
  GtkWidget* grip = gtk_event_box_new();
  gtk_widget_set_name(grip, "SizeGrip");
  gtk_widget_set_size_request(grip, 15, -1);
  GtkWidget* area = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(grip), area);
  g_signal_connect(area, "draw", G_CALLBACK(DrawGrip), nullptr);
  g_signal_connect(grip, "button-press-event", G_CALLBACK(PressGrip), nullptr);
  gtk_widget_show_all(grip);
  return grip;
}

}  // namespace

struct StatusBar::Parts {
  // The line's one panel shows its text.
  GObjectPtr<GtkWidget> text = GObjectPtr<GtkWidget>::Retain(NewStatusText());
};

StatusBar::StatusBar(std::string_view name)
    : Control(name, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), parts_(std::make_unique<Parts>()) {
  gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "trundel-status-bar");
  GtkWidget* panel = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(panel), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(panel), parts_->text.get());
  gtk_box_pack_start(GTK_BOX(WidgetOf(*this)), panel, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(WidgetOf(*this)), NewSizeGrip(), FALSE, FALSE, 0);
  gtk_widget_show_all(WidgetOf(*this));
  // A screen reader reads the line's name, its current text, with its role.
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) {
    atk_object_set_role(accessible, ATK_ROLE_STATUSBAR);
    atk_object_set_description(accessible, "Строка состояния");
  }
}

StatusBar::~StatusBar() = default;

void StatusBar::SetSimpleText(const AnsiString& text) {
  if (text == text_) return;
  text_ = text;
  // The line shows a few words of a long text, but shaping all of it took
  // seconds for an address of megabytes, and a gigabyte of memory: it is
  // given a bounded start, one byte per character before the conversion.
  const std::string shown = DisplayPrefix(AnsiToUtf8(std::string_view(text_).substr(0, DisplayTextLimit + 1)));
  SetStatusTextOf(parts_->text.get(), shown);
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) atk_object_set_name(accessible, shown.c_str());
}

}  // namespace platform
