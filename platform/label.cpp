#include "platform/label.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/dispatch.h"
#include "platform/stylesheet.h"
#include "platform/internal/widget.h"

// The label's box is an event box that ignores the size it is given: a label
// sizes itself to its text, and the designed size only records the size of
// the designed text.
typedef struct {
  GtkEventBox parent;
} TrundelLabelBox;
typedef struct {
  GtkEventBoxClass parent_class;
} TrundelLabelBoxClass;

G_DEFINE_TYPE(TrundelLabelBox, trundel_label_box, GTK_TYPE_EVENT_BOX)

static void trundel_label_box_class_init(TrundelLabelBoxClass* klass) {
  GTK_WIDGET_CLASS(klass)->adjust_size_request = [](GtkWidget*, GtkOrientation, gint*, gint*) {};
}

static void trundel_label_box_init(TrundelLabelBox*) {}

namespace platform {
namespace {

// The hint pops up this far below the pointer's hot spot, clear of the arrow.
constexpr int HintOffsetY = 20;

Label* Of(gpointer data) { return static_cast<Label*>(data); }

gboolean OnEnter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
  // The box's input window is its own: the cursor set on it stays with it.
  GdkCursor* cursor = nullptr;
  if (Of(data)->GetCursor() == Cursor::HandPoint)
    cursor = gdk_cursor_new_from_name(gdk_window_get_display(event->window), "pointer");
  gdk_window_set_cursor(event->window, cursor);
  if (cursor) g_object_unref(cursor);
  Of(data)->PointerEntered(int(event->x_root), int(event->y_root));
  return FALSE;
}

gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
  Of(data)->PointerMoved(int(event->x_root), int(event->y_root));
  return FALSE;
}

gboolean OnLeave(GtkWidget*, GdkEventCrossing*, gpointer data) {
  Of(data)->PointerLeft();
  return FALSE;
}

gboolean OnPress(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
  Of(data)->PointerPressed();
  return TRUE;
}

gboolean OnRelease(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  if (event->button != 1) return FALSE;
  GtkAllocation box;
  gtk_widget_get_allocation(widget, &box);
  Of(data)->PointerReleased(event->x >= 0 && event->y >= 0 && event->x < box.width && event->y < box.height);
  return TRUE;
}

// The designed font at the screen's resolution; `pixels` overrides its size.
PangoFontDescription* NewDescription(const Font& font, double pixels = 0) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, ResolvedFace(font.name).c_str());
  if (pixels <= 0) pixels = ScaledFontHeight(font.height);
  pango_font_description_set_absolute_size(description, pixels * PANGO_SCALE);
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(description, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return description;
}

}  // namespace

std::string ResolvedFace(const AnsiString& designed_face) {
  if (designed_face == "MS Sans Serif") return SansFace;
  if (designed_face == "Times New Roman") return SerifFace;
  return AnsiToUtf8(designed_face);
}

Label::Label(std::string_view name)
    : Control(name, GTK_WIDGET(g_object_new(trundel_label_box_get_type(), nullptr))),
      label_(gtk_label_new(nullptr)) {
  GtkWidget* box = WidgetOf(*this);
  // No window of its own to paint: the text lies on the window's colour, and
  // a text a pixel wider than designed does not cover its neighbour.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "trundel-label");
  if (AtkObject* accessible = gtk_widget_get_accessible(box)) atk_object_set_role(accessible, ATK_ROLE_LABEL);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label_), 0.0f);
  gtk_container_add(GTK_CONTAINER(box), label_);
  gtk_widget_show(label_);
  gtk_widget_add_events(box, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK |
                                 GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(box, "enter-notify-event", G_CALLBACK(OnEnter), this);
  g_signal_connect(box, "motion-notify-event", G_CALLBACK(OnMotion), this);
  g_signal_connect(box, "leave-notify-event", G_CALLBACK(OnLeave), this);
  g_signal_connect(box, "button-press-event", G_CALLBACK(OnPress), this);
  g_signal_connect(box, "button-release-event", G_CALLBACK(OnRelease), this);
  // A hidden window takes its hint with it.
  g_signal_connect(box, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer data) { Of(data)->PointerLeft(); }), this);
  ApplyFont();
}

Label::~Label() {
  StopTimers();
  if (hint_window_) gtk_widget_destroy(hint_window_);
}

void Label::SetCaption(const AnsiString& caption) {
  gtk_label_set_text(GTK_LABEL(label_), AnsiToUtf8(caption).c_str());
  SetAccessibleName(caption);
  if (fit_designed_width_) ApplyFont();
}

AnsiString Label::Caption() const { return Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(label_))); }

void Label::SetFont(const Font& font) {
  font_ = font;
  ApplyFont();
}

double Label::FittedSize() const {
  double pixels = ScaledFontHeight(font_.height);
  int designed_width = 0;
  gtk_widget_get_size_request(WidgetOf(*this), &designed_width, nullptr);
  if (!fit_designed_width_ || designed_width <= 0) return pixels;
  // The stand-in faces run a few per cent wider than the designed ones on
  // some texts ("E-mail:" is 33 pixels in the sans stand-in against 31
  // designed). Such a text is set a little smaller, in quarter pixels and
  // by a tenth at most, until it fits its designed width again.
  PangoLayout* layout = gtk_widget_create_pango_layout(label_, gtk_label_get_text(GTK_LABEL(label_)));
  double least = pixels * 0.9;
  for (double size = pixels; size >= least; size -= 0.25) {
    PangoFontDescription* description = NewDescription(font_, size);
    pango_layout_set_font_description(layout, description);
    pango_font_description_free(description);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    pixels = size;
    if (width <= designed_width) break;
  }
  g_object_unref(layout);
  return pixels;
}

void Label::SetFitsDesignedWidth(bool fits) {
  fit_designed_width_ = fits;
  ApplyFont();
}

double Label::FontPixels() const { return FittedSize(); }

void Label::ApplyFont() {
  PangoAttrList* attributes = pango_attr_list_new();
  PangoFontDescription* description = NewDescription(font_, FittedSize());
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
  pango_font_description_free(description);
  if (font_.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_attr_list_insert(attributes, pango_attr_foreground_new(guint16(font_.colour.red * 257),
                                                               guint16(font_.colour.green * 257),
                                                               guint16(font_.colour.blue * 257)));
  gtk_label_set_attributes(GTK_LABEL(label_), attributes);
  pango_attr_list_unref(attributes);
}

std::string Label::FaceInUse() const {
  PangoFontDescription* description = NewDescription(font_);
  PangoFont* font = pango_context_load_font(gtk_widget_get_pango_context(label_), description);
  pango_font_description_free(description);
  if (!font) return {};
  PangoFontDescription* used = pango_font_describe(font);
  std::string family = pango_font_description_get_family(used) ? pango_font_description_get_family(used) : "";
  pango_font_description_free(used);
  g_object_unref(font);
  return family;
}

void Label::SetCursor(Cursor cursor) { cursor_ = cursor; }

void Label::SetHint(const AnsiString& hint) {
  hint_ = hint;
  if (AtkObject* accessible = gtk_widget_get_accessible(WidgetOf(*this)))
    atk_object_set_description(accessible, AnsiToUtf8(hint).c_str());
}

void Label::SetShowHint(bool show_hint) {
  show_hint_ = show_hint;
  if (!show_hint_) HideHint();
}

bool Label::HintShown() const { return hint_window_ && gtk_widget_get_visible(hint_window_); }

void Label::Click() {
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void Label::PointerEntered(int x_root, int y_root) {
  pointer_x_ = x_root;
  pointer_y_ = y_root;
  StartRestTimer();
}

void Label::PointerMoved(int x_root, int y_root) {
  pointer_x_ = x_root;
  pointer_y_ = y_root;
  // The pause counts from the last movement: the pointer must rest. A hint
  // already up stays until its time is over.
  if (!HintShown()) StartRestTimer();
}

void Label::PointerLeft() {
  pressed_ = false;
  StopTimers();
  HideHint();
}

void Label::PointerPressed() {
  pressed_ = true;
  // Pressing the mouse puts an end to the hint, as it does for every control.
  StopTimers();
  HideHint();
}

void Label::PointerReleased(bool inside) {
  // A click is a press and a release both on the label, as with a button.
  if (std::exchange(pressed_, false) && inside) Click();
}

void Label::StartRestTimer() {
  if (!show_hint_ || hint_.empty()) return;
  if (rest_timer_) g_source_remove(rest_timer_);
  rest_timer_ = g_timeout_add(guint(HintPause.count()), [](gpointer data) -> gboolean {
    Label* self = Of(data);
    self->rest_timer_ = 0;
    self->ShowHintNow();
    return G_SOURCE_REMOVE;
  }, this);
}

void Label::ShowHintNow() {
  if (!hint_window_) {
    hint_window_ = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_set_type_hint(GTK_WINDOW(hint_window_), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_widget_set_name(hint_window_, (Name() + "Hint").c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(hint_window_), "trundel-hint");
    gtk_container_add(GTK_CONTAINER(hint_window_), gtk_label_new(nullptr));
  }
  GtkWidget* text = gtk_bin_get_child(GTK_BIN(hint_window_));
  gtk_label_set_text(GTK_LABEL(text), AnsiToUtf8(hint_).c_str());
  gtk_widget_show(text);
  gtk_window_move(GTK_WINDOW(hint_window_), pointer_x_, pointer_y_ + HintOffsetY);
  gtk_widget_show(hint_window_);
  if (hide_timer_) g_source_remove(hide_timer_);
  hide_timer_ = g_timeout_add(guint(HintHidePause.count()), [](gpointer data) -> gboolean {
    Label* self = Of(data);
    self->hide_timer_ = 0;
    self->HideHint();
    return G_SOURCE_REMOVE;
  }, this);
}

void Label::HideHint() {
  if (hide_timer_) {
    g_source_remove(hide_timer_);
    hide_timer_ = 0;
  }
  if (hint_window_) gtk_widget_hide(hint_window_);
}

void Label::StopTimers() {
  if (rest_timer_) {
    g_source_remove(rest_timer_);
    rest_timer_ = 0;
  }
  if (hide_timer_) {
    g_source_remove(hide_timer_);
    hide_timer_ = 0;
  }
}

}  // namespace platform
