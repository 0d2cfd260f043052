#include "platform/support/file_chooser_settings.h"

#define G_SETTINGS_ENABLE_BACKEND
#include <gio/gsettingsbackend.h>
#include <gtk/gtk.h>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

namespace {

constexpr char Schema[] = "org.gtk.Settings.FileChooser";
// Where GTK 3 looks for the settings object its file choosers share (on the
// screen's GtkSettings) before it makes one of its own on the default store
// (gtkfilechooserutils.c).
constexpr char ToolkitKey[] = "-gtk-file-chooser-settings";

}  // namespace

void KeepFileChooserStateInMemory() {
  GtkSettings* toolkit = gtk_settings_get_default();
  static bool done = false;
  if (done || !toolkit) return;
  done = true;
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  g_autoptr(GSettingsSchema) schema = source ? g_settings_schema_source_lookup(source, Schema, TRUE) : nullptr;
  if (!schema) return;  // the toolkit would find none either
  auto backend = GObjectPtr<GSettingsBackend>::Adopt(g_memory_settings_backend_new());
  auto kept = GObjectPtr<GSettings>::Adopt(g_settings_new_full(schema, backend.get(), nullptr));
  // The user's own preferences (hidden files, sort order, the clock format)
  // as the desktop keeps them, read and never written back.
  {
    auto stored = GObjectPtr<GSettings>::Adopt(g_settings_new_full(schema, nullptr, nullptr));
    g_auto(GStrv) keys = g_settings_schema_list_keys(schema);
    for (char** key = keys; *key; ++key) {
      g_autoptr(GVariant) value = g_settings_get_user_value(stored.get(), *key);
      if (value) g_settings_set_value(kept.get(), *key, value);
    }
  }
  // As the toolkit's own: changes are applied when the chooser closes.
  g_settings_delay(kept.get());
  // Held by the toolkit's settings, which live as long as the display.
  g_object_set_qdata_full(G_OBJECT(toolkit), g_quark_from_static_string(ToolkitKey), kept.release(),
                          [](gpointer held) { GObjectPtr<GSettings>::Adopt(static_cast<GSettings*>(held)); });
}

}  // namespace platform::internal
