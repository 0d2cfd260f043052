/*
 * Keeps the print dialog seam, null until set, as a plain pointer it never frees.
 */
#include "platform/access/print_dialog_access.h"

namespace platform {
namespace {
PrintDialogSeam* print_dialog_seam = nullptr;
}  // namespace

void SetPrintDialogSeam(PrintDialogSeam* seam) { print_dialog_seam = seam; }
PrintDialogSeam* CurrentPrintDialogSeam() { return print_dialog_seam; }

}  // namespace platform
