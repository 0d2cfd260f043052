#include "platform/status_bar.h"

#include <gtk/gtk.h>

#include <algorithm>

#include "platform/internal/gobject_ptr.h"
#include "platform/internal/widget.h"

// The line's text: a label whose size never depends on its text. The line
// is as wide as the window and as high as its designed height whatever it
// says, yet a plain label lays out each new text several times over to
// measure it (whole, cut to nothing, at its width) for the window to come
// to the same sizes again; a page load gives it three texts, while the page
// is being loaded on the same processor. This one asks for no width and for
// the height of one line of its font, measured once a font, so a new text
// costs the one layout at the line's width that draws it.
typedef struct {
  GtkLabel parent;
  int line_height;  // 0 until measured for the current font
  int baseline;
} TrundelStatusText;
typedef struct {
  GtkLabelClass parent_class;
} TrundelStatusTextClass;

G_DEFINE_TYPE(TrundelStatusText, trundel_status_text, GTK_TYPE_LABEL)

namespace {

TrundelStatusText& Measured(GtkWidget* widget) {
  auto& self = *reinterpret_cast<TrundelStatusText*>(widget);
  if (self.line_height == 0) {
    // A line of the font with no text in it: the height of any one line.
    auto layout = platform::GObjectPtr<PangoLayout>::Adopt(gtk_widget_create_pango_layout(widget, nullptr));
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), nullptr, &height);
    const int baseline = PANGO_PIXELS(pango_layout_get_baseline(layout.get()));
    GtkStyleContext* style = gtk_widget_get_style_context(widget);
    GtkBorder padding{}, border{}, margin{};
    GtkStateFlags state = gtk_style_context_get_state(style);
    gtk_style_context_get_padding(style, state, &padding);
    gtk_style_context_get_border(style, state, &border);
    gtk_style_context_get_margin(style, state, &margin);
    const int above = padding.top + border.top + margin.top;
    self.line_height = std::max(1, height + above + padding.bottom + border.bottom + margin.bottom);
    self.baseline = baseline + above;
  }
  return self;
}

void ForgetLineHeight(GtkWidget* widget) { reinterpret_cast<TrundelStatusText*>(widget)->line_height = 0; }

}  // namespace

static void trundel_status_text_class_init(TrundelStatusTextClass* klass) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  // A constant size: the toolkit asks for width and height alone, never one
  // for the other, and asks for the height with its baseline.
  widget->get_request_mode = [](GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; };
  widget->get_preferred_width = [](GtkWidget*, int* minimum, int* natural) { *minimum = *natural = 0; };
  widget->get_preferred_height_and_baseline_for_width = [](GtkWidget* self, int, int* minimum, int* natural,
                                                           int* minimum_baseline, int* natural_baseline) {
    const TrundelStatusText& line = Measured(self);
    *minimum = *natural = line.line_height;
    *minimum_baseline = *natural_baseline = line.baseline;
  };
  // A new font or screen resolution makes a line of another height.
  widget->style_updated = [](GtkWidget* self) {
    ForgetLineHeight(self);
    GTK_WIDGET_CLASS(trundel_status_text_parent_class)->style_updated(self);
  };
  widget->screen_changed = [](GtkWidget* self, GdkScreen* previous) {
    ForgetLineHeight(self);
    if (auto chained = GTK_WIDGET_CLASS(trundel_status_text_parent_class)->screen_changed) chained(self, previous);
  };
}

static void trundel_status_text_init(TrundelStatusText*) {}  // zeroed: nothing measured yet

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
  GObjectPtr<GtkWidget> text =
      GObjectPtr<GtkWidget>::Retain(GTK_WIDGET(g_object_new(trundel_status_text_get_type(), nullptr)));
};

StatusBar::StatusBar(std::string_view name)
    : Control(name, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), parts_(std::make_unique<Parts>()) {
  GtkLabel* text = GTK_LABEL(parts_->text.get());
  gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "trundel-status-bar");
  GtkWidget* panel = gtk_frame_new(nullptr);
  gtk_frame_set_shadow_type(GTK_FRAME(panel), GTK_SHADOW_IN);
  gtk_label_set_xalign(text, 0.0f);
  gtk_label_set_ellipsize(text, PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(text, TRUE);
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
  // The line shows a few words of a long text, but the label would shape all
  // of it (an address of megabytes took seconds and a gigabyte): it is given
  // a bounded start, one byte per character before the conversion.
  const std::string shown = DisplayPrefix(AnsiToUtf8(std::string_view(text_).substr(0, DisplayTextLimit + 1)));
  gtk_label_set_text(GTK_LABEL(parts_->text.get()), shown.c_str());
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this))) atk_object_set_name(accessible, shown.c_str());
}

}  // namespace platform
