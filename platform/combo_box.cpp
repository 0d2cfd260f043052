#include "platform/combo_box.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/internal/widget.h"

namespace platform {
namespace {

// The list's capacity, as a system list control has one.
constexpr std::size_t MaxItems = std::numeric_limits<int>::max() / 2;

// Columns of the list: the whole entry, and what a row lays out.
enum { WholeColumn, ShownColumn };

// The character a key press types, in Windows-1251, or 0 for none.
char TypedCharacter(const GdkEventKey* event) {
  switch (event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      return '\r';
    case GDK_KEY_Escape: return 27;
    case GDK_KEY_BackSpace: return 8;
    case GDK_KEY_Tab: return 9;
    default: break;
  }
  if ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_j || event->keyval == GDK_KEY_J))
    return '\n';
  gunichar code = gdk_keyval_to_unicode(event->keyval);
  if (code == 0 || (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK))) return 0;
  return WideCharToAnsi(code);
}

bool OpensList(const GdkEventKey* event) {
  bool alt = event->state & GDK_MOD1_MASK;
  return event->keyval == GDK_KEY_F4 || (alt && (event->keyval == GDK_KEY_Down || event->keyval == GDK_KEY_Up));
}

GtkListStore* Store(GtkWidget* list) { return GTK_LIST_STORE(gtk_tree_view_get_model(GTK_TREE_VIEW(list))); }

// A small arrow pointing down, as the system's combo box has, in the
// button's text colour: black on the classic face, grey when disabled, and
// whatever a theme that repaints the button gives its text.
gboolean DrawArrow(GtkWidget* widget, cairo_t* cr, gpointer) {
  double w = gtk_widget_get_allocated_width(widget), h = gtk_widget_get_allocated_height(widget);
  double x = std::floor(w / 2) - 3, y = std::floor(h / 2) - 2;
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA colour;
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
  gdk_cairo_set_source_rgba(cr, &colour);
  cairo_move_to(cr, x, y);
  cairo_line_to(cr, x + 7, y);
  cairo_line_to(cr, x + 3.5, y + 4);
  cairo_close_path(cr);
  cairo_fill(cr);
  return FALSE;
}

gboolean ListButtonPress(GtkWidget* popup, GdkEventButton* event, gpointer data) {
  // While the list is open it holds the pointer: a press anywhere outside it
  // closes it, as in the system's combo box, and goes nowhere else. Presses
  // on the rows and the scroll bar are taken by those before they get here.
  GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
  if (target && gtk_widget_get_toplevel(target) == popup) {
    int left = 0, top = 0;
    gdk_window_get_origin(gtk_widget_get_window(popup), &left, &top);
    if (event->x_root >= left && event->y_root >= top && event->x_root < left + gtk_widget_get_allocated_width(popup) &&
        event->y_root < top + gtk_widget_get_allocated_height(popup))
      return FALSE;
  }
  static_cast<ComboBox*>(data)->CloseUp();
  return TRUE;
}

gboolean ListKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<ComboBox*>(data);
  switch (event->keyval) {
    case GDK_KEY_Escape:
    case GDK_KEY_Tab:
    case GDK_KEY_F4:
      self->CloseUp();
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
    case GDK_KEY_space: {
      // The highlighted entry, if any; with none, Enter only closes the list.
      GtkTreeModel* model = nullptr;
      GtkTreeIter iter;
      int index = -1;
      if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(self->ListView())), &model, &iter)) {
        GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
        index = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
      }
      Guarded([&] { self->ChooseFromList(index); });
      return TRUE;
    }
    default: break;
  }
  if (OpensList(event)) {
    self->CloseUp();
    return TRUE;
  }
  return FALSE;
}

}  // namespace

ComboBox::ComboBox(std::string_view name)
    : Control(name, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)),
      entry_(gtk_entry_new()),
      button_(gtk_button_new()),
      popup_(gtk_window_new(GTK_WINDOW_POPUP)),
      list_(gtk_tree_view_new()) {
  GtkWidget* box = WidgetOf(*this);
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "trundel-combo-box");
  gtk_widget_set_name(entry_, (Name() + "Edit").c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 1);
  gtk_widget_set_hexpand(entry_, TRUE);
  gtk_box_pack_start(GTK_BOX(box), entry_, TRUE, TRUE, 0);

  // The arrow opens the list and, as in the system's combo box, leaves the
  // keyboard focus in the edit field.
  gtk_widget_set_can_focus(button_, FALSE);
  gtk_widget_set_focus_on_click(button_, FALSE);
  if (AtkObject* accessible = gtk_widget_get_accessible(button_)) atk_object_set_name(accessible, "Открыть список");
  GtkWidget* arrow = gtk_drawing_area_new();
  gtk_widget_set_size_request(arrow, 12, 12);
  g_signal_connect(arrow, "draw", G_CALLBACK(DrawArrow), nullptr);
  gtk_container_add(GTK_CONTAINER(button_), arrow);
  gtk_box_pack_end(GTK_BOX(box), button_, FALSE, FALSE, 0);
  gtk_widget_show_all(box);

  // The list is a view of fixed row height over its own entries: opening it
  // lays out only the rows that show, whatever the list holds, and the
  // window stays DropDownCount rows tall (the toolkit's own combo box makes
  // its list as tall as all its rows, and past some 1,800 rows that is more
  // than an X window can be).
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "ypad", 0, "single-paragraph-mode", TRUE, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", cell, "text", ShownColumn, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(list_), column);
  GtkListStore* store = gtk_list_store_new(2, G_TYPE_STRING, G_TYPE_STRING);
  g_object_set(list_, "model", store, "headers-visible", FALSE, "fixed-height-mode", TRUE, "hover-selection", TRUE,
               "activate-on-single-click", TRUE, "enable-search", FALSE, nullptr);
  g_object_unref(store);  // the view holds it
  gtk_widget_set_name(list_, (Name() + "List").c_str());
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_container_add(GTK_CONTAINER(scroller), list_);
  gtk_container_add(GTK_CONTAINER(popup_), scroller);
  gtk_window_set_type_hint(GTK_WINDOW(popup_), GDK_WINDOW_TYPE_HINT_COMBO);
  gtk_window_set_resizable(GTK_WINDOW(popup_), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(popup_), "trundel-combo-list");
  gtk_widget_show_all(scroller);

  if (AtkObject* accessible = gtk_widget_get_accessible(box)) atk_object_set_role(accessible, ATK_ROLE_COMBO_BOX);

  g_signal_connect(button_, "clicked", G_CALLBACK(+[](GtkButton*, gpointer data) {
    auto* self = static_cast<ComboBox*>(data);
    if (gtk_widget_get_can_focus(self->Entry()) && !gtk_widget_has_focus(self->Entry()))
      gtk_widget_grab_focus(self->Entry());
    Guarded([&] { self->DropDown(); });
  }), this);
  g_signal_connect(entry_, "changed", G_CALLBACK(+[](GtkEditable*, gpointer data) {
    Guarded([&] { static_cast<ComboBox*>(data)->TakeTypedText(); });
  }), this);
  g_signal_connect(list_, "row-activated", G_CALLBACK(+[](GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*,
                                                          gpointer data) {
    Guarded([&] { static_cast<ComboBox*>(data)->ChooseFromList(gtk_tree_path_get_indices(path)[0]); });
  }), this);
  g_signal_connect(popup_, "button-press-event", G_CALLBACK(ListButtonPress), this);
  g_signal_connect(popup_, "key-press-event", G_CALLBACK(ListKeyPress), this);
  g_signal_connect(popup_, "grab-broken-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
    static_cast<ComboBox*>(data)->CloseUp();
    return TRUE;
  }), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
    auto* self = static_cast<ComboBox*>(data);
    if (OpensList(event)) {
      Guarded([&] { self->DropDown(); });
      return TRUE;
    }
    // Up and Down move the selection through the list, as in the system's
    // combo box; each move is a choice.
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Down) {
      int count = static_cast<int>(self->Count());
      if (count == 0) return TRUE;
      int active = self->ItemIndex();
      int next = event->keyval == GDK_KEY_Down ? (active < 0 ? 0 : active + 1) : (active < 0 ? 0 : active - 1);
      if (next >= 0 && next < count && next != active) Guarded([&] { self->Choose(static_cast<std::size_t>(next)); });
      return TRUE;
    }
    char key = TypedCharacter(event);
    if (key == 0) return FALSE;
    return self->DeliverKey(key);
  }), this);
}

ComboBox::~ComboBox() {
  g_signal_handlers_disconnect_by_data(entry_, this);
  g_signal_handlers_disconnect_by_data(button_, this);
  g_signal_handlers_disconnect_by_data(list_, this);
  g_signal_handlers_disconnect_by_data(popup_, this);
  CloseUp();
  gtk_widget_destroy(popup_);
}

bool ComboBox::DeliverKey(char key) {
  if (!OnKeyPress) return false;
  Guarded([&] { OnKeyPress(*this, key); });
  // The key as the handler left it, also when it failed: one cleared before
  // the failure stays swallowed, one not yet cleared goes through.
  return key == 0;
}

AnsiString ComboBox::Text() const { return Utf8ToAnsi(text_); }
WideString ComboBox::TextAsTyped() const { return Utf8ToWide(text_); }

void ComboBox::SetAccessibleName(const AnsiString& name) {
  Control::SetAccessibleName(name);
  if (AtkObject* accessible = gtk_widget_get_accessible(entry_)) atk_object_set_name(accessible, AnsiToUtf8(name).c_str());
}

void ComboBox::SetText(const AnsiString& text) {
  text_ = AnsiToUtf8(text);
  ShowText();
}

void ComboBox::SetTextAsTyped(const WideString& text) {
  text_ = WideToUtf8(text);
  ShowText();
}

void ComboBox::ShowText() {
  // The entry lays out all it is given, as one line: a text of megabytes
  // would hold the user-interface thread for seconds, so a long one is shown
  // cut while the box keeps it whole.
  setting_text_ = true;
  gtk_entry_set_text(GTK_ENTRY(entry_), DisplayPrefix(text_).c_str());
  setting_text_ = false;
}

void ComboBox::TakeTypedText() {
  if (setting_text_) return;
  text_ = gtk_entry_get_text(GTK_ENTRY(entry_));
  item_index_ = -1;
}

std::size_t ComboBox::Count() const {
  return static_cast<std::size_t>(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(Store(list_)), nullptr));
}

AnsiString ComboBox::Item(std::size_t index) const {
  GtkTreeModel* model = GTK_TREE_MODEL(Store(list_));
  GtkTreeIter iter;
  if (index >= Count() || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<int>(index)))
    throw EListError(ListIndexMessage(index));
  gchar* text = nullptr;
  gtk_tree_model_get(model, &iter, WholeColumn, &text, -1);
  AnsiString result = text ? Utf8ToAnsi(text) : AnsiString();
  g_free(text);
  return result;
}

std::vector<AnsiString> ComboBox::Items() const {
  std::vector<AnsiString> items;
  for (std::size_t i = 0, n = Count(); i < n; ++i) items.push_back(Item(i));
  return items;
}

void ComboBox::Insert(std::size_t index, const AnsiString& text) {
  if (Count() >= MaxItems || index > Count()) throw EListError("Unable to insert a line"_a);
  std::string whole = AnsiToUtf8(text);
  gtk_list_store_insert_with_values(Store(list_), nullptr, static_cast<int>(index), WholeColumn, whole.c_str(),
                                    ShownColumn, DisplayPrefix(whole).c_str(), -1);
  // The chosen entry moves down with the entries above it.
  if (item_index_ >= static_cast<int>(index)) ++item_index_;
}

void ComboBox::Choose(std::size_t index) {
  if (index >= Count()) throw EListError(ListIndexMessage(index));
  SetText(Item(index));
  item_index_ = static_cast<int>(index);
  Guarded([&] {
    if (OnClick) OnClick(*this);
  });
}

void ComboBox::ChooseFromList(int index) {
  CloseUp();
  if (index >= 0 && static_cast<std::size_t>(index) < Count()) Choose(static_cast<std::size_t>(index));
}

void ComboBox::DropDown() {
  GtkWidget* box = WidgetOf(*this);
  if (DroppedDown() || !gtk_widget_get_mapped(box)) return;
  GtkWidget* top = gtk_widget_get_toplevel(box);
  if (!GTK_IS_WINDOW(top)) return;

  // Rows of the designed height, at the window's scale (the box's height
  // request is its designed height scaled).
  int requested_height = 0;
  gtk_widget_get_size_request(box, nullptr, &requested_height);
  double scale = DesignedBounds().height > 0 && requested_height > 0
                     ? double(requested_height) / DesignedBounds().height
                     : 1.0;
  int row_height = std::max(1, Scaled(item_height_, scale));
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gtk_tree_view_get_column(GTK_TREE_VIEW(list_), 0)));
  for (GList* c = cells; c; c = c->next) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), -1, row_height);
  g_list_free(cells);
  int rows = std::clamp(static_cast<int>(Count()), 1, std::max(1, drop_down_count_));
  // The list's frame: one pixel each side.
  int height = rows * row_height + 2;

  GtkAllocation allocation;
  gtk_widget_get_allocation(box, &allocation);
  int x = 0, y = 0;
  gdk_window_get_root_coords(gtk_widget_get_window(box), allocation.x, allocation.y, &x, &y);
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(box);
  if (GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gtk_widget_get_window(box)))
    gdk_monitor_get_workarea(monitor, &area);
  // Below the box where it fits, else above it, and never off the screen.
  int width = allocation.width;
  int top_edge = y + allocation.height;
  if (area.width > 0 && area.height > 0) {
    height = std::min(height, std::max(row_height + 2, area.height));
    if (top_edge + height > area.y + area.height && y - height >= area.y) top_edge = y - height;
    top_edge = std::clamp(top_edge, area.y, std::max(area.y, area.y + area.height - height));
    x = std::clamp(x, area.x, std::max(area.x, area.x + area.width - width));
  }

  gtk_window_group_add_window(gtk_window_get_group(GTK_WINDOW(top)), GTK_WINDOW(popup_));
  gtk_window_set_transient_for(GTK_WINDOW(popup_), GTK_WINDOW(top));
  gtk_window_set_screen(GTK_WINDOW(popup_), gtk_widget_get_screen(box));
  gtk_widget_set_size_request(popup_, width, height);
  gtk_window_resize(GTK_WINDOW(popup_), width, height);
  gtk_window_move(GTK_WINDOW(popup_), x, top_edge);

  gtk_widget_show(popup_);
  gtk_widget_grab_focus(list_);
  // The chosen entry in view and highlighted; with none, the newest entries
  // at the top and nothing highlighted. Where the list was scrolled to last
  // time does not matter.
  bool chosen = item_index_ >= 0 && static_cast<std::size_t>(item_index_) < Count();
  if (Count() > 0) {
    int row = chosen ? item_index_ : 0;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(list_), path, nullptr, FALSE);
    gtk_tree_path_free(path);
    // Straight there: the view's own scrolling glides over every row between.
    GtkAdjustment* rows_in_view = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(list_));
    gtk_adjustment_set_value(rows_in_view, double(row) * row_height);
  }
  if (!chosen) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(GTK_TREE_VIEW(list_)));

  // The open list takes the pointer and the keyboard until it closes.
  gtk_grab_add(popup_);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (gdk_seat_grab(seat, gtk_widget_get_window(popup_), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                    nullptr) != GDK_GRAB_SUCCESS) {
    // Some other program holds the pointer: a list that cannot be closed by
    // a click elsewhere is not shown at all.
    gtk_grab_remove(popup_);
    gtk_widget_hide(popup_);
  }
}

void ComboBox::CloseUp() {
  if (!DroppedDown()) return;
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(popup_)));
  gtk_grab_remove(popup_);
  gtk_widget_hide(popup_);
}

bool ComboBox::DroppedDown() const { return gtk_widget_get_visible(popup_); }

}  // namespace platform
