#include "platform/web/script_dialog_labels.h"

#include <gtk/gtk.h>

#include <string>

namespace platform::internal {
namespace {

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

// The engine adds its dialog to the view when the page asks and maps it
// with the view; its buttons are relabelled then, before the first frame
// draws them. No view signal tells of the new child, so the hook watches
// every widget's mapping for the engine's dialog class.
gboolean OnWidgetMapped(GSignalInvocationHint*, guint, const GValue* values, gpointer) {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&values[0]));
  if (widget && g_str_equal(G_OBJECT_TYPE_NAME(widget), "WebKitScriptDialogImpl")) RelabelButtons(widget, nullptr);
  return TRUE;
}

}  // namespace

void RelabelScriptDialogs() {
  static const gulong hook =
      g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, OnWidgetMapped, nullptr, nullptr);
  (void)hook;
}

}  // namespace platform::internal
