#include "platform/combo_box.h"

#include <gdk/gdkkeysyms.h>
#include <gtk/gtk.h>

#include <limits>

#include "platform/dispatch.h"
#include "platform/errors.h"

namespace platform {
namespace {

// The list's capacity, as a system list control has one.
constexpr std::size_t MaxItems = std::numeric_limits<int>::max() / 2;

GtkComboBoxText* Combo(GtkWidget* widget) { return GTK_COMBO_BOX_TEXT(widget); }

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

// The drop-down shows a scrolling list, as the system's combo box does, not a
// menu: a menu builds a menu item for every entry as it is inserted, which
// costs over 2 KB and a time that grows with the list per entry (10,000
// entries took 43 s); a list row costs some 130 bytes.
GtkStyleProvider* DropDownListStyle() {
  static GtkCssProvider* provider = [] {
    GtkCssProvider* made = gtk_css_provider_new();
    gtk_css_provider_load_from_data(made, "combobox { -GtkComboBox-appears-as-list: true; }", -1, nullptr);
    return made;
  }();
  return GTK_STYLE_PROVIDER(provider);
}

}  // namespace

ComboBox::ComboBox(std::string_view name) : Control(name, gtk_combo_box_text_new_with_entry()) {
  GtkWidget* combo = Widget();
  gtk_style_context_add_provider(gtk_widget_get_style_context(combo), DropDownListStyle(),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  gtk_widget_set_name(Entry(), (Name() + "Edit").c_str());
  SetAccessibleName(AnsiString(Name()));
  g_signal_connect(combo, "changed", G_CALLBACK(+[](GtkComboBox* box, gpointer data) {
    // Typing makes the active entry -1: only a choice from the list counts.
    if (gtk_combo_box_get_active(box) < 0) return;
    auto* self = static_cast<ComboBox*>(data);
    Guarded([&] {
      if (self->OnClick) self->OnClick(*self);
    });
  }), this);
  g_signal_connect(Entry(), "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* event, gpointer data) -> gboolean {
    auto* self = static_cast<ComboBox*>(data);
    // Up and Down move the selection through the list, as in the system's
    // combo box; each move is a choice.
    if (event->keyval == GDK_KEY_Up || event->keyval == GDK_KEY_Down) {
      if (event->state & GDK_MOD1_MASK) return FALSE;
      int count = static_cast<int>(self->Count());
      if (count == 0) return TRUE;
      int active = gtk_combo_box_get_active(GTK_COMBO_BOX(self->Widget()));
      int next = event->keyval == GDK_KEY_Down ? (active < 0 ? 0 : active + 1) : (active < 0 ? 0 : active - 1);
      if (next >= 0 && next < count && next != active) self->Choose(static_cast<std::size_t>(next));
      return TRUE;
    }
    char key = TypedCharacter(event);
    if (key == 0) return FALSE;
    return self->DeliverKey(key);
  }), this);
}

GtkWidget* ComboBox::Entry() const { return gtk_bin_get_child(GTK_BIN(Widget())); }

bool ComboBox::DeliverKey(char key) {
  if (!OnKeyPress) return false;
  Guarded([&] { OnKeyPress(*this, key); });
  // The key as the handler left it, also when it failed: one cleared before
  // the failure stays swallowed, one not yet cleared goes through.
  return key == 0;
}

AnsiString ComboBox::Text() const { return Utf8ToAnsi(gtk_entry_get_text(GTK_ENTRY(Entry()))); }

void ComboBox::SetText(const AnsiString& text) {
  gtk_entry_set_text(GTK_ENTRY(Entry()), AnsiToUtf8(text).c_str());
}

std::size_t ComboBox::Count() const {
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()));
  return static_cast<std::size_t>(gtk_tree_model_iter_n_children(model, nullptr));
}

AnsiString ComboBox::Item(std::size_t index) const {
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()));
  GtkTreeIter iter;
  if (!gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<int>(index)))
    throw EListError(ListIndexMessage(index));
  gchar* text = nullptr;
  gtk_tree_model_get(model, &iter, gtk_combo_box_get_entry_text_column(GTK_COMBO_BOX(Widget())), &text, -1);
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
  gtk_combo_box_text_insert_text(Combo(Widget()), static_cast<int>(index), AnsiToUtf8(text).c_str());
}

void ComboBox::Choose(std::size_t index) {
  if (index >= Count()) throw EListError(ListIndexMessage(index));
  if (gtk_combo_box_get_active(GTK_COMBO_BOX(Widget())) == static_cast<int>(index)) {
    // Choosing the entry already selected is a choice all the same.
    SetText(Item(index));
    Guarded([&] {
      if (OnClick) OnClick(*this);
    });
    return;
  }
  gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), static_cast<int>(index));
}

void ComboBox::DropDown() { gtk_combo_box_popup(GTK_COMBO_BOX(Widget())); }
void ComboBox::CloseUp() { gtk_combo_box_popdown(GTK_COMBO_BOX(Widget())); }

bool ComboBox::DroppedDown() const {
  gboolean shown = FALSE;
  g_object_get(Widget(), "popup-shown", &shown, nullptr);
  return shown;
}

}  // namespace platform
