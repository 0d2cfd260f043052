#include "platform/label.h"

#include <gtk/gtk.h>

#include <utility>

#include "platform/dispatch.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/stylesheet.h"
#include "platform/access/widget_access.h"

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

// The face the toolkit asks for when the layout names this one.
std::string ResolvedFace(const AnsiString& designed_face) {
  if (designed_face == "MS Sans Serif") return SansFace;
  if (designed_face == "Times New Roman") return SerifFace;
  return AnsiToUtf8(designed_face);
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

struct Label::Parts {
  // The text inside the label's box.
  GObjectPtr<GtkWidget> text = GObjectPtr<GtkWidget>::Retain(gtk_label_new(nullptr));
  // The hint's pop-up window, made the first time the hint shows.
  GObjectPtr<GtkWidget> hint_window;
  guint rest_timer = 0;
  guint hide_timer = 0;

  ~Parts() {
    g_clear_handle_id(&rest_timer, g_source_remove);
    g_clear_handle_id(&hide_timer, g_source_remove);
    // A top-level window stays in the toolkit's list until it is destroyed.
    if (hint_window) gtk_widget_destroy(hint_window.get());
  }

  GtkLabel* Text() const noexcept { return GTK_LABEL(text.get()); }

  static Label* Of(gpointer data) { return static_cast<Label*>(data); }

  static gboolean Enter(GtkWidget*, GdkEventCrossing* event, gpointer data) {
    // The box's input window is its own: the cursor set on it stays with it.
    g_autoptr(GdkCursor) cursor = nullptr;
    if (Of(data)->cursor_ == Cursor::HandPoint)
      cursor = gdk_cursor_new_from_name(gdk_window_get_display(event->window), "pointer");
    gdk_window_set_cursor(event->window, cursor);
    Of(data)->PointerEntered(int(event->x_root), int(event->y_root));
    return FALSE;
  }

  static gboolean Motion(GtkWidget*, GdkEventMotion* event, gpointer data) {
    Of(data)->PointerMoved(int(event->x_root), int(event->y_root));
    return FALSE;
  }

  static gboolean Leave(GtkWidget*, GdkEventCrossing*, gpointer data) {
    Of(data)->PointerLeft();
    return FALSE;
  }

  static void Unmap(GtkWidget*, gpointer data) { Of(data)->PointerLeft(); }

  static gboolean Press(GtkWidget*, GdkEventButton* event, gpointer data) {
    if (event->button != 1 || event->type != GDK_BUTTON_PRESS) return FALSE;
    Of(data)->PointerPressed();
    return TRUE;
  }

  static gboolean Release(GtkWidget* widget, GdkEventButton* event, gpointer data) {
    if (event->button != 1) return FALSE;
    GtkAllocation box;
    gtk_widget_get_allocation(widget, &box);
    Of(data)->PointerReleased(event->x >= 0 && event->y >= 0 && event->x < box.width && event->y < box.height);
    return TRUE;
  }

  static gboolean Rested(gpointer data) {
    Label* self = Of(data);
    self->parts_->rest_timer = 0;
    self->ShowHintNow();
    return G_SOURCE_REMOVE;
  }

  static gboolean HintTimeOver(gpointer data) {
    Label* self = Of(data);
    self->parts_->hide_timer = 0;
    self->HideHint();
    return G_SOURCE_REMOVE;
  }
};

Label::Label(std::string_view name)
    : Control(name, GTK_WIDGET(g_object_new(trundel_label_box_get_type(), nullptr))),
      parts_(std::make_unique<Parts>()) {
  GtkWidget* box = WidgetOf(*this);
  // No window of its own to paint: the text lies on the window's colour, and
  // a text a pixel wider than designed does not cover its neighbour.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(box), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "trundel-label");
  if (AtkObject* accessible = gtk_widget_get_accessible(box)) atk_object_set_role(accessible, ATK_ROLE_LABEL);
  gtk_label_set_xalign(parts_->Text(), 0.0f);
  gtk_label_set_yalign(parts_->Text(), 0.0f);
  gtk_container_add(GTK_CONTAINER(box), parts_->text.get());
  gtk_widget_show(parts_->text.get());
  gtk_widget_add_events(box, GDK_ENTER_NOTIFY_MASK | GDK_LEAVE_NOTIFY_MASK | GDK_POINTER_MOTION_MASK |
                                 GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(box, "enter-notify-event", G_CALLBACK(Parts::Enter), this);
  g_signal_connect(box, "motion-notify-event", G_CALLBACK(Parts::Motion), this);
  g_signal_connect(box, "leave-notify-event", G_CALLBACK(Parts::Leave), this);
  g_signal_connect(box, "button-press-event", G_CALLBACK(Parts::Press), this);
  g_signal_connect(box, "button-release-event", G_CALLBACK(Parts::Release), this);
  // A hidden window takes its hint with it.
  g_signal_connect(box, "unmap", G_CALLBACK(Parts::Unmap), this);
  ApplyFont();
}

Label::~Label() = default;

void Label::SetCaption(const AnsiString& caption) {
  gtk_label_set_text(parts_->Text(), AnsiToUtf8(caption).c_str());
  SetAccessibleName(caption);
  if (fit_designed_width_) ApplyFont();
}

AnsiString Label::Caption() const { return Utf8ToAnsi(gtk_label_get_text(parts_->Text())); }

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
  g_autoptr(PangoLayout) layout = gtk_widget_create_pango_layout(parts_->text.get(), gtk_label_get_text(parts_->Text()));
  double least = pixels * 0.9;
  for (double size = pixels; size >= least; size -= 0.25) {
    g_autoptr(PangoFontDescription) description = NewDescription(font_, size);
    pango_layout_set_font_description(layout, description);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    pixels = size;
    if (width <= designed_width) break;
  }
  return pixels;
}

void Label::SetFitsDesignedWidth(bool fits) {
  fit_designed_width_ = fits;
  ApplyFont();
}

void Label::ApplyFont() {
  g_autoptr(PangoAttrList) attributes = pango_attr_list_new();
  g_autoptr(PangoFontDescription) description = NewDescription(font_, FittedSize());
  pango_attr_list_insert(attributes, pango_attr_font_desc_new(description));
  if (font_.underline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  pango_attr_list_insert(attributes, pango_attr_foreground_new(guint16(font_.colour.red * 257),
                                                               guint16(font_.colour.green * 257),
                                                               guint16(font_.colour.blue * 257)));
  gtk_label_set_attributes(parts_->Text(), attributes);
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

bool Label::HintShown() const { return parts_->hint_window && gtk_widget_get_visible(parts_->hint_window.get()); }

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
  g_clear_handle_id(&parts_->rest_timer, g_source_remove);
  parts_->rest_timer = g_timeout_add(guint(HintPause.count()), Parts::Rested, this);
}

void Label::ShowHintNow() {
  if (!parts_->hint_window) {
    parts_->hint_window = GObjectPtr<GtkWidget>::Retain(gtk_window_new(GTK_WINDOW_POPUP));
    GtkWidget* window = parts_->hint_window.get();
    gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_TOOLTIP);
    gtk_widget_set_name(window, (Name() + "Hint").c_str());
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "trundel-hint");
    gtk_container_add(GTK_CONTAINER(window), gtk_label_new(nullptr));
  }
  GtkWidget* window = parts_->hint_window.get();
  GtkWidget* text = gtk_bin_get_child(GTK_BIN(window));
  gtk_label_set_text(GTK_LABEL(text), AnsiToUtf8(hint_).c_str());
  gtk_widget_show(text);
  gtk_window_move(GTK_WINDOW(window), pointer_x_, pointer_y_ + HintOffsetY);
  gtk_widget_show(window);
  g_clear_handle_id(&parts_->hide_timer, g_source_remove);
  parts_->hide_timer = g_timeout_add(guint(HintHidePause.count()), Parts::HintTimeOver, this);
}

void Label::HideHint() {
  g_clear_handle_id(&parts_->hide_timer, g_source_remove);
  if (parts_->hint_window) gtk_widget_hide(parts_->hint_window.get());
}

void Label::StopTimers() {
  g_clear_handle_id(&parts_->rest_timer, g_source_remove);
  g_clear_handle_id(&parts_->hide_timer, g_source_remove);
}

}  // namespace platform
