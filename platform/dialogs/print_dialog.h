// The print dialog that a page's own print request opens (the engine's).
// A seam lets a test count the dialogs instead of a person closing them.
#pragma once

namespace platform {

class PrintDialogSeam {
 public:
  virtual ~PrintDialogSeam() = default;
  // Stands for the dialog: called where it would open.
  virtual void Print() = 0;
};
// Null restores the real dialog.
void SetPrintDialogSeam(PrintDialogSeam* seam);

}  // namespace platform
