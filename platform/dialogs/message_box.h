// Message boxes. Every box goes through a seam, so that a test can read what
// would be shown and answer it instead of blocking.
#pragma once

#include "platform/text.h"

namespace platform {

class Form;

inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_OKCANCEL = 0x01;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONWARNING = 0x30;
inline constexpr int ID_OK = 1;
inline constexpr int ID_CANCEL = 2;

enum class BoxModality {
  Application,  // blocks every window of the program (the standard error box)
  Ownerless,    // no owner: the program's windows go on taking input
  Task,         // the start-up failure box: no owner, nothing else running
};

struct MessageBoxRequest {
  AnsiString text;
  AnsiString caption;
  unsigned flags = MB_OK;
  BoxModality modality = BoxModality::Application;
  // MB_OKCANCEL's buttons, when not the standard «OK» and «Отмена».
  AnsiString ok_label = {};
  AnsiString cancel_label = {};
};

class MessageBoxSeam {
 public:
  virtual ~MessageBoxSeam() = default;
  virtual int Show(const MessageBoxRequest& request) = 0;
};
// Null restores the real boxes.
void SetMessageBoxSeam(MessageBoxSeam* seam);

// Shows the box and returns the button pressed. It runs its own message loop,
// so timers and painting of other windows go on meanwhile. A box with Cancel
// answers ID_CANCEL to Escape, to its close box and to the program's end.
int ShowMessageBox(const MessageBoxRequest& request);

}  // namespace platform
