// The engine's own script dialogs (alert, confirm, prompt, leaving a page)
// with Russian buttons, and the page's message in them wrapped within the
// box, its own lines kept, as plain text of a bounded length.
#pragma once

namespace platform::internal {

// The engine's Russian catalogue lacks the buttons of the dialogs it draws
// over the page ("Close", "Cancel", "Stay on Page", "Leave Page"), so they
// are relabelled as soon as the dialog shows, before it is drawn. "_OK" is
// left as it is: the program spells it "OK" too. The message is shaped then
// too. Once per process; later calls do nothing.
void RelabelScriptDialogs();

}  // namespace platform::internal
