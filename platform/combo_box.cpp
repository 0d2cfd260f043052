#include "platform/combo_box.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/dispatch.h"
#include "platform/errors.h"
#include "platform/access/combo_box_access.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/line_list_model.h"
#include "platform/access/widget_access.h"

namespace platform {
namespace {

// The list's capacity, as a system list control has one.
constexpr std::size_t MaxItems = std::numeric_limits<int>::max() / 2;

// A row lays out a bounded start of its entry, made when the row is drawn:
// the list keeps one copy of each entry, whole.
void ShowEntry(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer) {
  const auto index = internal::LineIndexOf(model, iter);
  const std::string shown = index ? DisplayPrefix(internal::LineAt(model, *index)) : std::string();
  g_object_set(cell, "text", shown.c_str(), nullptr);
}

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

}  // namespace

struct ComboBox::Parts {
  GObjectPtr<GtkWidget> entry = GObjectPtr<GtkWidget>::Retain(gtk_entry_new());
  GObjectPtr<GtkWidget> button = GObjectPtr<GtkWidget>::Retain(gtk_button_new());
  // The open list: a top-level window of its own, which owns the list view
  // and its entries.
  GObjectPtr<GtkWidget> popup = GObjectPtr<GtkWidget>::Retain(gtk_window_new(GTK_WINDOW_POPUP));
  GObjectPtr<GtkWidget> list = GObjectPtr<GtkWidget>::Retain(gtk_tree_view_new());
  // The entries. The list view is given them only while it is open: a view
  // keeps a node of its own for every row of its model, more than the row's
  // text again, and a closed list needs none.
  GObjectPtr<GtkTreeModel> entries = GObjectPtr<GtkTreeModel>::Adopt(internal::NewLineListModel());

  // A top-level window stays in the toolkit's list until it is destroyed.
  ~Parts() { gtk_widget_destroy(popup.get()); }

  GtkEntry* Entry() const noexcept { return GTK_ENTRY(entry.get()); }
  GtkTreeView* List() const noexcept { return GTK_TREE_VIEW(list.get()); }
  GtkTreeModel* Entries() const noexcept { return entries.get(); }

  static ComboBox* Of(gpointer data) { return static_cast<ComboBox*>(data); }

  static void ArrowClicked(GtkButton*, gpointer data) {
    ComboBox* self = Of(data);
    GtkWidget* entry = self->parts_->entry.get();
    if (gtk_widget_get_can_focus(entry) && !gtk_widget_has_focus(entry)) gtk_widget_grab_focus(entry);
    Guarded([&] { self->DropDown(); });
  }

  static void EntryChanged(GtkEditable*, gpointer data) {
    Guarded([&] { Of(data)->TakeTypedText(); });
  }

  static void RowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, gpointer data) {
    Guarded([&] { Of(data)->ChooseFromList(gtk_tree_path_get_indices(path)[0]); });
  }

  static gboolean ListButtonPress(GtkWidget* popup, GdkEventButton* event, gpointer data) {
    // While the list is open it holds the pointer: a press anywhere outside
    // it closes it, as in the system's combo box, and goes nowhere else.
    // Presses on the rows and the scroll bar are taken by those before they
    // get here.
    GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
    if (target && gtk_widget_get_toplevel(target) == popup) {
      int left = 0, top = 0;
      gdk_window_get_origin(gtk_widget_get_window(popup), &left, &top);
      if (event->x_root >= left && event->y_root >= top &&
          event->x_root < left + gtk_widget_get_allocated_width(popup) &&
          event->y_root < top + gtk_widget_get_allocated_height(popup))
        return FALSE;
    }
    Of(data)->CloseUp();
    return TRUE;
  }

  static gboolean ListKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    ComboBox* self = Of(data);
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
        if (gtk_tree_selection_get_selected(gtk_tree_view_get_selection(self->parts_->List()), &model, &iter)) {
          g_autoptr(GtkTreePath) path = gtk_tree_model_get_path(model, &iter);
          index = gtk_tree_path_get_indices(path)[0];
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

  static gboolean GrabBroken(GtkWidget*, GdkEvent*, gpointer data) {
    Of(data)->CloseUp();
    return TRUE;
  }

  static gboolean EntryKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
    ComboBox* self = Of(data);
    if (OpensList(event)) {
      Guarded([&] { self->DropDown(); });
      return TRUE;
    }
    // Up and Down move the selection through the list, as in the system's
    // combo box; each move is a choice.
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Down) {
      int count = static_cast<int>(self->Count());
      if (count == 0) return TRUE;
      int active = self->item_index_;
      int next = event->keyval == GDK_KEY_Down ? (active < 0 ? 0 : active + 1) : (active < 0 ? 0 : active - 1);
      if (next >= 0 && next < count && next != active) Guarded([&] { self->Choose(static_cast<std::size_t>(next)); });
      return TRUE;
    }
    char key = TypedCharacter(event);
    if (key == 0) return FALSE;
    return self->DeliverKey(key);
  }
};

ComboBox::ComboBox(std::string_view name)
    : Control(name, gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), parts_(std::make_unique<Parts>()) {
  GtkWidget* box = WidgetOf(*this);
  GtkWidget* entry = parts_->entry.get();
  GtkWidget* button = parts_->button.get();
  GtkWidget* popup = parts_->popup.get();
  GtkWidget* list = parts_->list.get();
  gtk_style_context_add_class(gtk_widget_get_style_context(box), "trundel-combo-box");
  gtk_widget_set_name(entry, (Name() + "Edit").c_str());
  gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_box_pack_start(GTK_BOX(box), entry, TRUE, TRUE, 0);

  // The arrow opens the list and, as in the system's combo box, leaves the
  // keyboard focus in the edit field.
  gtk_widget_set_can_focus(button, FALSE);
  gtk_widget_set_focus_on_click(button, FALSE);
  if (AtkObject* accessible = gtk_widget_get_accessible(button)) atk_object_set_name(accessible, "Открыть список");
  GtkWidget* arrow = gtk_drawing_area_new();
  gtk_widget_set_size_request(arrow, 12, 12);
  g_signal_connect(arrow, "draw", G_CALLBACK(DrawArrow), nullptr);
  gtk_container_add(GTK_CONTAINER(button), arrow);
  gtk_box_pack_end(GTK_BOX(box), button, FALSE, FALSE, 0);
  gtk_widget_show_all(box);

  // The list is a view of fixed row height over its own entries: opening it
  // lays out only the rows that show, whatever the list holds, and the
  // window stays DropDownCount rows tall (the toolkit's own combo box makes
  // its list as tall as all its rows, and past some 1,800 rows that is more
  // than an X window can be).
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, "ypad", 0, "single-paragraph-mode", TRUE, nullptr);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  gtk_tree_view_column_pack_start(column, cell, TRUE);
  gtk_tree_view_column_set_cell_data_func(column, cell, ShowEntry, nullptr, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_expand(column, TRUE);
  gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
  g_object_set(list, "headers-visible", FALSE, "fixed-height-mode", TRUE, "hover-selection", TRUE,
               "activate-on-single-click", TRUE, "enable-search", FALSE, nullptr);
  gtk_widget_set_name(list, (Name() + "List").c_str());
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  gtk_scrolled_window_set_overlay_scrolling(GTK_SCROLLED_WINDOW(scroller), FALSE);
  gtk_container_add(GTK_CONTAINER(scroller), list);
  gtk_container_add(GTK_CONTAINER(popup), scroller);
  gtk_window_set_type_hint(GTK_WINDOW(popup), GDK_WINDOW_TYPE_HINT_COMBO);
  gtk_window_set_resizable(GTK_WINDOW(popup), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(popup), "trundel-combo-list");
  gtk_widget_show_all(scroller);

  if (AtkObject* accessible = gtk_widget_get_accessible(box)) atk_object_set_role(accessible, ATK_ROLE_COMBO_BOX);

  g_signal_connect(button, "clicked", G_CALLBACK(Parts::ArrowClicked), this);
  g_signal_connect(entry, "changed", G_CALLBACK(Parts::EntryChanged), this);
  g_signal_connect(list, "row-activated", G_CALLBACK(Parts::RowActivated), this);
  g_signal_connect(popup, "button-press-event", G_CALLBACK(Parts::ListButtonPress), this);
  g_signal_connect(popup, "key-press-event", G_CALLBACK(Parts::ListKeyPress), this);
  g_signal_connect(popup, "grab-broken-event", G_CALLBACK(Parts::GrabBroken), this);
  // However it closes, the closed list lets go of its rows.
  g_signal_connect(popup, "hide", G_CALLBACK(+[](GtkWidget*, gpointer data) {
    gtk_tree_view_set_model(Parts::Of(data)->parts_->List(), nullptr);
  }), this);
  g_signal_connect(entry, "key-press-event", G_CALLBACK(Parts::EntryKeyPress), this);
}

ComboBox::~ComboBox() {
  for (GtkWidget* widget : {parts_->entry.get(), parts_->button.get(), parts_->list.get(), parts_->popup.get()})
    g_signal_handlers_disconnect_by_data(widget, this);
  CloseUp();
}

GtkWidget* internal::ComboBoxAccess::Entry(const ComboBox& box) noexcept { return box.parts_->entry.get(); }
GtkWidget* internal::ComboBoxAccess::ArrowButton(const ComboBox& box) noexcept { return box.parts_->button.get(); }
GtkWidget* internal::ComboBoxAccess::ListWindow(const ComboBox& box) noexcept { return box.parts_->popup.get(); }
GtkWidget* internal::ComboBoxAccess::ListView(const ComboBox& box) noexcept { return box.parts_->list.get(); }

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
  if (AtkObject* accessible = gtk_widget_get_accessible(parts_->entry.get())) atk_object_set_name(accessible, AnsiToUtf8(name).c_str());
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
  gtk_entry_set_text(parts_->Entry(), DisplayPrefix(text_).c_str());
  setting_text_ = false;
}

void ComboBox::TakeTypedText() {
  if (setting_text_) return;
  text_ = gtk_entry_get_text(parts_->Entry());
  item_index_ = -1;
}

std::size_t ComboBox::Count() const {
  return internal::LineCount(parts_->Entries());
}

AnsiString ComboBox::Item(std::size_t index) const {
  if (index >= Count()) throw EListError(ListIndexMessage(index));
  return Utf8ToAnsi(internal::LineAt(parts_->Entries(), index));
}

std::vector<AnsiString> ComboBox::Items() const {
  std::vector<AnsiString> items;
  for (std::size_t i = 0, n = Count(); i < n; ++i) items.push_back(Item(i));
  return items;
}

void ComboBox::Insert(std::size_t index, const AnsiString& text) {
  if (Count() >= MaxItems || index > Count()) throw EListError("Unable to insert a line"_a);
  internal::InsertLine(parts_->Entries(), index, AnsiToUtf8(text));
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
  GtkWidget* popup = parts_->popup.get();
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
  g_autoptr(GList) cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(gtk_tree_view_get_column(parts_->List(), 0)));
  for (GList* c = cells; c; c = c->next) gtk_cell_renderer_set_fixed_size(GTK_CELL_RENDERER(c->data), -1, row_height);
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

  gtk_window_group_add_window(gtk_window_get_group(GTK_WINDOW(top)), GTK_WINDOW(popup));
  gtk_window_set_transient_for(GTK_WINDOW(popup), GTK_WINDOW(top));
  gtk_window_set_screen(GTK_WINDOW(popup), gtk_widget_get_screen(box));
  // A scroll bar only for more entries than rows. A scrolled window that
  // may show one asks for the bar's least height, some three rows, and a
  // list of one or two entries opened with blank rows below them; without
  // the bar it is as tall as the popup is made.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(gtk_widget_get_parent(parts_->list.get())), GTK_POLICY_NEVER,
                                 Count() > static_cast<std::size_t>(rows) ? GTK_POLICY_AUTOMATIC : GTK_POLICY_EXTERNAL);
  gtk_widget_set_size_request(popup, width, height);
  gtk_window_resize(GTK_WINDOW(popup), width, height);
  gtk_window_move(GTK_WINDOW(popup), x, top_edge);

  gtk_tree_view_set_model(parts_->List(), parts_->Entries());
  gtk_widget_show(popup);
  gtk_widget_grab_focus(parts_->list.get());
  // The chosen entry in view and highlighted; with none, the newest entries
  // at the top and nothing highlighted. Where the list was scrolled to last
  // time does not matter.
  bool chosen = item_index_ >= 0 && static_cast<std::size_t>(item_index_) < Count();
  if (Count() > 0) {
    int row = chosen ? item_index_ : 0;
    g_autoptr(GtkTreePath) path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_set_cursor(parts_->List(), path, nullptr, FALSE);
    // Straight there: the view's own scrolling glides over every row between.
    GtkAdjustment* rows_in_view = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(parts_->List()));
    gtk_adjustment_set_value(rows_in_view, double(row) * row_height);
  }
  if (!chosen) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(parts_->List()));

  // The open list takes the pointer and the keyboard until it closes.
  gtk_grab_add(popup);
  GdkSeat* seat = gdk_display_get_default_seat(display);
  if (gdk_seat_grab(seat, gtk_widget_get_window(popup), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                    nullptr) != GDK_GRAB_SUCCESS) {
    // Some other program holds the pointer: a list that cannot be closed by
    // a click elsewhere is not shown at all.
    gtk_grab_remove(popup);
    gtk_widget_hide(popup);
  }
}

void ComboBox::CloseUp() {
  if (!DroppedDown()) return;
  GtkWidget* popup = parts_->popup.get();
  gdk_seat_ungrab(gdk_display_get_default_seat(gtk_widget_get_display(popup)));
  gtk_grab_remove(popup);
  gtk_widget_hide(popup);
}

bool ComboBox::DroppedDown() const { return gtk_widget_get_visible(parts_->popup.get()); }

}  // namespace platform
