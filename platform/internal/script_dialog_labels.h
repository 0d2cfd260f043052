// The engine's own script dialogs (alert, confirm, prompt, leaving a page)
// with Russian buttons.
#pragma once

#include <gtk/gtk.h>

namespace platform::internal {

// The engine's Russian catalogue lacks the buttons of the dialogs it draws
// over the page ("Close", "Cancel", "Stay on Page", "Leave Page"), so they
// are relabelled as soon as the dialog is in the view, before it is drawn.
void RelabelScriptDialogs(GtkWidget* view);

// The Russian label for an engine button label, or null when it has none of
// its own to replace (e.g. "_OK", which the program spells "OK" too).
const char* RussianScriptDialogLabel(const char* engine_label);

}  // namespace platform::internal
