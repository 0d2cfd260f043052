#include "platform/web/script_dialogs.h"

namespace platform::internal {

bool ScriptDialogs::Asked(WebKitScriptDialog* dialog) {
  // Answered at once: no to a question, nothing to a prompt, and "leave" to
  // a page that asks the user to stay (its own default would be to stay).
  if (dismiss_) {
    if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
    return true;
  }
  showing_.reset(webkit_script_dialog_ref(dialog));
  return false;
}

void ScriptDialogs::SilenceUntilNewPage() {
  dismiss_ = true;
  Close();
}

void ScriptDialogs::Close() {
  if (!showing_) return;
  webkit_script_dialog_close(showing_.get());
  Forget();
  // The engine's own dialog is drawn over the page and stays drawn when
  // the dialog is closed from here: it goes too.
  gtk_container_forall(
      GTK_CONTAINER(view_),
      [](GtkWidget* child, gpointer) {
        if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl")) gtk_widget_destroy(child);
      },
      nullptr);
}

}  // namespace platform::internal
