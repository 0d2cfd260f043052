#include "platform/support/status_text.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "platform/support/gobject_ptr.h"

// A page load gives the status line three texts while the page is loading on
// the same processor. A GtkLabel asks for a new size with each one, and that
// makes the window measure and allocate the whole chain from itself down to
// the label again, although the line is as wide as the window and one line
// high whatever it says. This widget draws its text and asks for nothing.

namespace {

struct Extras {
  GtkBorder margin{}, border{}, padding{};
  int Left() const { return margin.left + border.left + padding.left; }
  int Right() const { return margin.right + border.right + padding.right; }
  int Top() const { return margin.top + border.top + padding.top; }
  int Bottom() const { return margin.bottom + border.bottom + padding.bottom; }
};

Extras ExtrasOf(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  const GtkStateFlags state = gtk_style_context_get_state(style);
  Extras extras;
  gtk_style_context_get_margin(style, state, &extras.margin);
  gtk_style_context_get_border(style, state, &extras.border);
  gtk_style_context_get_padding(style, state, &extras.padding);
  return extras;
}

struct State {
  std::string text;
  // The shaped text, for the font and the width it was made for; empty when
  // either has changed since.
  platform::GObjectPtr<PangoLayout> layout;
  int layout_width = -1;
  int line_height = 0;  // 0 until measured for the current font
  int baseline = 0;
};

}  // namespace

typedef struct {
  GtkWidget parent;
  State state;  // constructed in init, destroyed in finalize
} TrundelStatusText;
typedef struct {
  GtkWidgetClass parent_class;
} TrundelStatusTextClass;

G_DEFINE_TYPE(TrundelStatusText, trundel_status_text, GTK_TYPE_WIDGET)

// Its accessible reads the text when asked, as a label's does, so that a new
// text makes no accessible of its own and sends nothing to a screen reader:
// the status line itself, which is named after the same text, tells it.
typedef struct {
  GtkWidgetAccessible parent;
} TrundelStatusTextAccessible;
typedef struct {
  GtkWidgetAccessibleClass parent_class;
} TrundelStatusTextAccessibleClass;

G_DEFINE_TYPE(TrundelStatusTextAccessible, trundel_status_text_accessible, GTK_TYPE_WIDGET_ACCESSIBLE)

namespace {

enum { PropLabel = 1 };
GParamSpec* label_property = nullptr;

State& StateOf(GtkWidget* widget) { return reinterpret_cast<TrundelStatusText*>(widget)->state; }

// The height of one line of the font with the style's extras, measured once
// a font.
State& Measured(GtkWidget* widget) {
  State& state = StateOf(widget);
  if (state.line_height == 0) {
    // A line of the font with no text in it: the height of any one line.
    auto layout = platform::GObjectPtr<PangoLayout>::Adopt(gtk_widget_create_pango_layout(widget, nullptr));
    int height = 0;
    pango_layout_get_pixel_size(layout.get(), nullptr, &height);
    const Extras extras = ExtrasOf(widget);
    state.line_height = std::max(1, height + extras.Top() + extras.Bottom());
    state.baseline = PANGO_PIXELS(pango_layout_get_baseline(layout.get())) + extras.Top();
  }
  return state;
}

void ForgetFont(GtkWidget* widget) {
  State& state = StateOf(widget);
  state.line_height = 0;
  state.layout.reset();
}

PangoLayout* LayoutFor(GtkWidget* widget, int width) {
  State& state = StateOf(widget);
  if (!state.layout || state.layout_width != width) {
    state.layout = platform::GObjectPtr<PangoLayout>::Adopt(gtk_widget_create_pango_layout(widget, state.text.c_str()));
    pango_layout_set_single_paragraph_mode(state.layout.get(), TRUE);
    pango_layout_set_ellipsize(state.layout.get(), PANGO_ELLIPSIZE_END);
    pango_layout_set_width(state.layout.get(), width * PANGO_SCALE);
    state.layout_width = width;
  }
  return state.layout.get();
}

gboolean Draw(GtkWidget* widget, cairo_t* cr) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  const Extras extras = ExtrasOf(widget);
  const int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  const int box_width = width - extras.margin.left - extras.margin.right;
  const int box_height = height - extras.margin.top - extras.margin.bottom;
  if (box_width > 0 && box_height > 0) {
    gtk_render_background(style, cr, extras.margin.left, extras.margin.top, box_width, box_height);
    gtk_render_frame(style, cr, extras.margin.left, extras.margin.top, box_width, box_height);
  }
  const int text_width = width - extras.Left() - extras.Right();
  const int text_height = height - extras.Top() - extras.Bottom();
  if (StateOf(widget).text.empty() || text_width <= 0) return FALSE;
  PangoLayout* layout = LayoutFor(widget, text_width);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  // At the line's start, and in the middle of its height, as a label draws.
  const double x = extras.Left() - logical.x;
  const double y = std::floor(extras.Top() + (text_height - logical.height) * 0.5 - logical.y);
  gtk_render_layout(style, cr, x, y, layout);
  return FALSE;
}

}  // namespace

static void trundel_status_text_accessible_class_init(TrundelStatusTextAccessibleClass* klass) {
  ATK_OBJECT_CLASS(klass)->get_name = [](AtkObject* self) -> const gchar* {
    if (self->name) return self->name;  // one given by the program
    GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(self));
    return widget ? StateOf(widget).text.c_str() : nullptr;
  };
}

static void trundel_status_text_accessible_init(TrundelStatusTextAccessible*) {}

static void trundel_status_text_class_init(TrundelStatusTextClass* klass) {
  GObjectClass* object = G_OBJECT_CLASS(klass);
  object->finalize = [](GObject* self) {
    reinterpret_cast<TrundelStatusText*>(self)->state.~State();
    G_OBJECT_CLASS(trundel_status_text_parent_class)->finalize(self);
  };
  object->get_property = [](GObject* self, guint id, GValue* value, GParamSpec* spec) {
    if (id == PropLabel)
      g_value_set_string(value, StateOf(GTK_WIDGET(self)).text.c_str());
    else
      G_OBJECT_WARN_INVALID_PROPERTY_ID(self, id, spec);
  };
  label_property = g_param_spec_string("label", "Label", "The text the line shows", "",
                                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS));
  g_object_class_install_property(object, PropLabel, label_property);

  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  gtk_widget_class_set_css_name(widget, "label");
  gtk_widget_class_set_accessible_type(widget, trundel_status_text_accessible_get_type());
  gtk_widget_class_set_accessible_role(widget, ATK_ROLE_LABEL);
  // A constant size: the toolkit asks for width and height alone, never one
  // for the other, and asks for the height with its baseline.
  widget->get_request_mode = [](GtkWidget*) { return GTK_SIZE_REQUEST_CONSTANT_SIZE; };
  widget->get_preferred_width = [](GtkWidget*, int* minimum, int* natural) { *minimum = *natural = 0; };
  widget->get_preferred_height = [](GtkWidget* self, int* minimum, int* natural) {
    *minimum = *natural = Measured(self).line_height;
  };
  widget->get_preferred_height_and_baseline_for_width = [](GtkWidget* self, int, int* minimum, int* natural,
                                                           int* minimum_baseline, int* natural_baseline) {
    const State& line = Measured(self);
    *minimum = *natural = line.line_height;
    *minimum_baseline = *natural_baseline = line.baseline;
  };
  widget->draw = Draw;
  // A new font or screen resolution makes a line of another height and a
  // text of other shapes.
  widget->style_updated = [](GtkWidget* self) {
    ForgetFont(self);
    GTK_WIDGET_CLASS(trundel_status_text_parent_class)->style_updated(self);
  };
  widget->screen_changed = [](GtkWidget* self, GdkScreen* previous) {
    ForgetFont(self);
    if (auto chained = GTK_WIDGET_CLASS(trundel_status_text_parent_class)->screen_changed) chained(self, previous);
  };
}

static void trundel_status_text_init(TrundelStatusText* self) {
  new (&self->state) State();
  gtk_widget_set_has_window(GTK_WIDGET(self), FALSE);
}

namespace platform {

GtkWidget* NewStatusText() { return GTK_WIDGET(g_object_new(trundel_status_text_get_type(), nullptr)); }

void SetStatusTextOf(GtkWidget* status_text, std::string_view utf8) {
  State& state = StateOf(status_text);
  if (state.text == utf8) return;
  state.text.assign(utf8);
  state.layout.reset();
  gtk_widget_queue_draw(status_text);
  g_object_notify_by_pspec(G_OBJECT(status_text), label_property);
}

}  // namespace platform
