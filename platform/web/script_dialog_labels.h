// The engine's own script dialogs (alert, confirm, prompt, leaving a page)
// with Russian buttons.
#pragma once

namespace platform::internal {

// The engine's Russian catalogue lacks the buttons of the dialogs it draws
// over the page ("Close", "Cancel", "Stay on Page", "Leave Page"), so they
// are relabelled as soon as the dialog shows, before it is drawn. "_OK" is
// left as it is: the program spells it "OK" too. Once per process; later
// calls do nothing.
void RelabelScriptDialogs();

}  // namespace platform::internal
