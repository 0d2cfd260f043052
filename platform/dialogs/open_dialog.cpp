/*
 * Turns a filter string and a few settings into a modal file chooser and keeps the path the user
 * picks. Execute asks the seam when one is set, otherwise RunRealDialog, which builds the chooser,
 * runs it and destroys it before returning. Both report cancel as an empty optional, and the file
 * name from an earlier run then stays.
 */
#include "platform/dialogs/open_dialog.h"

#include <gtk/gtk.h>

#include "platform/application.h"
#include "platform/form.h"
#include "platform/support/file_chooser_settings.h"
#include "platform/access/form_window_access.h"
#include "platform/support/gobject_ptr.h"
#include "platform/support/modal_loop.h"

namespace platform {
namespace {

OpenDialogSeam* open_dialog_seam = nullptr;

std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : text) {
    if (c == separator) { parts.push_back(part); part.clear(); }
    else part += c;
  }
  // The last part has no separator after it. Empty text thus gives one empty part, and "a|" gives
  // "a" and "".
  parts.push_back(part);
  return parts;
}

std::optional<WideString> RunRealDialog(const OpenDialog& dialog, Form* owner) {
  internal::KeepFileChooserStateInMemory();
  // The system's own title, and the current folder to start in.
  GtkWidget* chooser = gtk_file_chooser_dialog_new(
      "Открыть", owner ? WindowOf(*owner) : nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Отмена", GTK_RESPONSE_CANCEL,
      "_Открыть", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_resizable(GTK_WINDOW(chooser), dialog.Resizable());
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(chooser), TRUE);
  g_autofree char* current = g_get_current_dir();
  gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), current);
  auto filters = ParseFilter(dialog.Filter());
  for (std::size_t i = 0; i < filters.size(); ++i) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, AnsiToUtf8(filters[i].description).c_str());
    // GTK matches patterns as globs, where "*.*" would hide names without a dot.
    for (const auto& pattern : filters[i].patterns)
      gtk_file_filter_add_pattern(filter, pattern == "*.*" ? "*" : pattern.c_str());
    gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    // i counts from 0 and FilterIndex from 1, so index 2 selects filters[1]; an index out of range
    // matches none.
    if (static_cast<int>(i) + 1 == dialog.FilterIndex()) gtk_file_chooser_set_filter(GTK_FILE_CHOOSER(chooser), filter);
  }
  // Modal to the program, like every modal box, so stay-on-top windows step
  // back while it is open.
  int response = GTK_RESPONSE_NONE;
  {
    internal::ModalLoop modal;
    response = gtk_dialog_run(GTK_DIALOG(chooser));
  }
  std::optional<WideString> chosen;
  if (response == GTK_RESPONSE_ACCEPT) {
    g_autofree char* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    if (path) {
      // GLib returns the name in the file system's encoding; if it can't be converted, the raw
      // bytes are used.
      g_autofree char* utf8 = g_filename_to_utf8(path, -1, nullptr, nullptr, nullptr);
      chosen = Utf8ToWide(utf8 ? utf8 : path);
    }
  }
  gtk_widget_destroy(chooser);
  return chosen;
}

}  // namespace

std::vector<FileFilter> ParseFilter(const AnsiString& filter) {
  std::vector<FileFilter> filters;
  auto parts = SplitOn(filter, '|');
  // Parts pair up as description and patterns. "A|*.a;*.b|B" has three parts and gives one filter,
  // as the unpaired "B" is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
    filters.push_back({parts[i], SplitOn(parts[i + 1], ';')});
  return filters;
}

void SetOpenDialogSeam(OpenDialogSeam* seam) { open_dialog_seam = seam; }

bool OpenDialog::Execute(Form* owner) {
  std::optional<WideString> chosen =
      open_dialog_seam ? open_dialog_seam->Choose(*this) : RunRealDialog(*this, owner);
  if (!chosen) return false;
  file_name_ = *chosen;
  return true;
}

}  // namespace platform
