// The "save as" question as the browser control's downloads ask it: through
// the seam when one is installed, else in the toolkit's file chooser.
#pragma once

#include <memory>

#include "platform/dialogs/save_dialog.h"

namespace platform {

class Control;

// Shows the dialog over the window that holds `near`.
std::unique_ptr<SaveQuestion> AskWhereToSave(const SaveRequest& request, SaveAnswer answer, const Control& near);

}  // namespace platform
