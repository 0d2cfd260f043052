// The print dialog's seam as the browser control asks it.
#pragma once

#include "platform/dialogs/print_dialog.h"

namespace platform {

// The seam in force, or null for the engine's own dialog.
PrintDialogSeam* CurrentPrintDialogSeam();

}  // namespace platform
