#include "platform/support/recent_files.h"

#include <gtk/gtk.h>

namespace platform::internal {

// What GTK 3.24 does (gtkrecentmanager.c, gtkfilechooserwidget.c):
// - a file chooser's accepted answer goes to gtk_recent_manager_add_item on
//   the default manager, unconditionally (add_selection_to_recent_list), and
//   a page printed to a file comes into the list too. Neither the chooser nor
//   the print dialog has a property that stops it.
// - the "gtk-recent-files-enabled" setting is read by add_full, which then
//   adds nothing, but add_item's own callback marks the list changed anyway,
//   and the manager's "changed" handler then writes the list with the setting
//   off as an empty one: the file is made where there was none, and the
//   user's list of every program is emptied where there was one. Turning the
//   setting off does the same at once (the manager follows the setting).
// So the setting is left as the desktop has it, and the manager's handler of
// "changed", where it writes and re-reads the list, is replaced: the class
// closure of the signal looks the handler up in the class at each emission.
// The list read when the manager is made stays, with this run's additions in
// memory, so the choosers' "Recent" place still shows the user's files.
void KeepRecentFilesInMemory() {
  static bool done = false;
  if (done) return;
  done = true;
  auto* manager_class = static_cast<GtkRecentManagerClass*>(g_type_class_ref(GTK_TYPE_RECENT_MANAGER));
  // Kept for the process's life, like the class itself.
  manager_class->changed = [](GtkRecentManager*) {};
}

}  // namespace platform::internal
