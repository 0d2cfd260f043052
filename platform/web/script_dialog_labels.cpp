#include "platform/web/script_dialog_labels.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <string>

#include "platform/support/one_line_text.h"

namespace platform::internal {
namespace {

// A page's message past these is cut with «…»: the box scrolls, but a
// message of megabytes would only be measured and never read.
constexpr std::size_t LongestMessage = 5000;
constexpr std::size_t MostMessageLines = 200;
// Far longer than a word of any language, and well under a line of the box.
constexpr std::size_t LongestUnbrokenRun = 32;
// Between the box and the view's edges; the least a message area gets.
constexpr int MessageAreaMargin = 12;
constexpr int LeastMessageArea = 40;

struct Relabel {
  const char* engine;  // without its mnemonic underscore
  const char* russian;
};
constexpr Relabel Labels[] = {
    {"Close", "_Закрыть"},
    {"Cancel", "_Отмена"},
    {"Stay on Page", "_Остаться на странице"},
    {"Leave Page", "_Покинуть страницу"},
};

// The Russian label for an engine button label, or null to keep it.
const char* RussianScriptDialogLabel(const char* engine_label) {
  if (!engine_label) return nullptr;
  std::string plain;
  for (const char* c = engine_label; *c; ++c)
    if (*c != '_') plain += *c;
  for (const Relabel& label : Labels)
    if (plain == label.engine) return label.russian;
  return nullptr;
}

void RelabelButtons(GtkWidget* widget, gpointer) {
  if (GTK_IS_BUTTON(widget)) {
    if (const char* russian = RussianScriptDialogLabel(gtk_button_get_label(GTK_BUTTON(widget)))) {
      gtk_button_set_label(GTK_BUTTON(widget), russian);
      gtk_button_set_use_underline(GTK_BUTTON(widget), TRUE);
    }
    return;
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), RelabelButtons, nullptr);
}

// The message with a chance to break (U+200B, shown as nothing) after every
// `every` characters of a run that has none: Pango breaks a word too long
// for its line by measuring it again for each break it tries, and a
// 5000-letter word kept the window from answering for seconds.
std::string WithBreakChances(const std::string& text, std::size_t every) {
  std::string broken;
  broken.reserve(text.size() + text.size() / every * 3);
  std::size_t run = 0;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c == ' ' || c == '\n') run = 0;
    else if (++run > every) {
      broken += "\u200B";
      run = 1;
    }
    broken.append(p, g_utf8_next_char(p) - p);
  }
  return broken;
}

// The engine shows the page's message as it is, in a label inside a
// scrolled area that wraps at word ends only: a long word (an address, a
// run of one letter) stays one line as wide as the text, cut by the box,
// and a direction override turns the message around. The label keeps its
// wrapping width; its text is made plain and it breaks inside a word too.
void ShapeMessage(GtkWidget* widget, gpointer inside_scrolled) {
  if (GTK_IS_LABEL(widget)) {
    if (!inside_scrolled) return;
    GtkLabel* label = GTK_LABEL(widget);
    gtk_label_set_text(
        label,
        WithBreakChances(MessageText(gtk_label_get_text(label), LongestMessage, MostMessageLines), LongestUnbrokenRun)
            .c_str());
    gtk_label_set_line_wrap(label, TRUE);
    gtk_label_set_line_wrap_mode(label, PANGO_WRAP_WORD_CHAR);
    return;
  }
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), ShapeMessage,
                         GTK_IS_SCROLLED_WINDOW(widget) ? GINT_TO_POINTER(1) : inside_scrolled);
}

// The engine sizes the scrolled area once, for the message as it came: a
// long word's single line gave it the height of one line. It is sized again
// for the wrapped text, up to half the page area unless it already had
// more (the engine keeps it within 80 % of the view).
void FitMessageArea(GtkWidget* widget, gpointer dialog) {
  if (!GTK_IS_SCROLLED_WINDOW(widget)) {
    if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FitMessageArea, dialog);
    return;
  }
  int width = 0, height = 0;
  gtk_widget_get_size_request(widget, &width, &height);
  GtkWidget* message = gtk_bin_get_child(GTK_BIN(widget));
  if (message && GTK_IS_VIEWPORT(message)) message = gtk_bin_get_child(GTK_BIN(message));
  GtkWidget* view = gtk_widget_get_parent(static_cast<GtkWidget*>(dialog));
  if (width <= 0 || !message || !view) return;
  int natural = 0;
  gtk_widget_get_preferred_height_for_width(message, width, nullptr, &natural);
  int view_height = gtk_widget_get_allocated_height(view);
  int room = std::max(height, view_height / 2);
  // And no taller than leaves the box's title and buttons in the view: in a
  // small window the engine's box ran past the view, its buttons unseen.
  int box = 0;
  gtk_widget_get_preferred_height(static_cast<GtkWidget*>(dialog), &box, nullptr);
  int rest = std::max(0, box - std::max(height, 0));
  room = std::min(room, view_height - rest - MessageAreaMargin);
  gtk_widget_set_size_request(widget, width, std::max(std::min(natural, room), LeastMessageArea));
}

// The engine adds its dialog to the view when the page asks and maps it
// with the view; its buttons are relabelled then, before the first frame
// draws them. No view signal tells of the new child, so the hook watches
// every widget's mapping for the engine's dialog class.
gboolean OnWidgetMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (widget && g_str_equal(G_OBJECT_TYPE_NAME(widget), "WebKitScriptDialogImpl")) {
    RelabelButtons(widget, nullptr);
    ShapeMessage(widget, nullptr);
    FitMessageArea(widget, widget);
  }
  return TRUE;
}

}  // namespace

void RelabelScriptDialogs() {
  static const gulong hook =
      g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnWidgetMapped, nullptr, nullptr);
  (void)hook;
}

}  // namespace platform::internal
