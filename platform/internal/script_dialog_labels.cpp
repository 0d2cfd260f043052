#include "platform/internal/script_dialog_labels.h"

#include <webkit2/webkit2.h>

#include <cstring>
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

void RelabelDialogsOf(GtkWidget* child, gpointer) {
  if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl")) RelabelButtons(child, nullptr);
}

gboolean RelabelNow(gpointer view) {
  gtk_container_forall(GTK_CONTAINER(view), RelabelDialogsOf, nullptr);
  return G_SOURCE_REMOVE;
}

// Runs before the engine's own handler, which puts its dialog into the view;
// the relabelling follows once the signal is over, ahead of the next frame.
// The source holds the view until it has run.
gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog*, gpointer) {
  g_idle_add_full(G_PRIORITY_HIGH, RelabelNow, g_object_ref(view), g_object_unref);
  return FALSE;
}

}  // namespace

const char* RussianScriptDialogLabel(const char* engine_label) {
  if (!engine_label) return nullptr;
  std::string plain;
  for (const char* c = engine_label; *c; ++c)
    if (*c != '_') plain += *c;
  for (const Relabel& label : Labels)
    if (plain == label.engine) return label.russian;
  return nullptr;
}

void RelabelScriptDialogs(GtkWidget* view) { g_signal_connect(view, "script-dialog", G_CALLBACK(OnScriptDialog), nullptr); }

}  // namespace platform::internal
