#include "platform/access/save_dialog_access.h"

#include <gtk/gtk.h>

#include "platform/control.h"
#include "platform/dispatch.h"
#include "platform/support/file_chooser_settings.h"
#include "platform/support/gobject_ptr.h"
#include "platform/access/widget_access.h"

namespace platform {
namespace {

SaveDialogSeam* save_dialog_seam = nullptr;

// The toolkit's file chooser, modal to the program's window but without a
// nested loop of its own: the engine's download waits for the answer, and
// nothing else does.
class ChooserQuestion : public SaveQuestion {
 public:
  ChooserQuestion(const SaveRequest& request, SaveAnswer answer, const Control& near) : answer_(std::move(answer)) {
    GtkWidget* top = gtk_widget_get_toplevel(WidgetOf(near));
    GtkWindow* parent = GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr;
    internal::KeepFileChooserStateInMemory();
    dialog_ = gtk_file_chooser_dialog_new("Сохранить как", parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Отмена",
                                          GTK_RESPONSE_CANCEL, "_Сохранить", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The chooser itself asks before an existing file is replaced.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_folder(chooser, request.folder.c_str());
    gtk_file_chooser_set_current_name(chooser, request.file_name.c_str());
    gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_ACCEPT);
    gtk_window_set_modal(GTK_WINDOW(dialog_), TRUE);
    g_signal_connect(dialog_, "response", G_CALLBACK(OnResponse), this);
    gtk_widget_show(dialog_);
  }
  ~ChooserQuestion() override { Close(); }

 private:
  static void OnResponse(GtkDialog* dialog, int response, gpointer data) {
    auto* self = static_cast<ChooserQuestion*>(data);
    std::optional<std::string> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      g_autofree char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
      if (path) chosen = path;
    }
    // The answer may drop this question: nothing of it is touched after.
    SaveAnswer answer = std::move(self->answer_);
    self->Close();
    Guarded([&] {
      if (answer) answer(chosen);
    });
  }
  void Close() {
    if (!dialog_) return;
    g_signal_handlers_disconnect_by_data(dialog_, this);
    gtk_widget_destroy(std::exchange(dialog_, nullptr));
  }

  GtkWidget* dialog_ = nullptr;
  SaveAnswer answer_;
};

}  // namespace

void SetSaveDialogSeam(SaveDialogSeam* seam) { save_dialog_seam = seam; }

std::unique_ptr<SaveQuestion> AskWhereToSave(const SaveRequest& request, SaveAnswer answer, const Control& near) {
  if (save_dialog_seam) return save_dialog_seam->Ask(request, std::move(answer));
  return std::make_unique<ChooserQuestion>(request, std::move(answer), near);
}

}  // namespace platform
