// The toolkit window behind a form, and the layer's rules over all of the
// program's windows. Layer-internal: it needs GTK's headers.
#pragma once

#include <gtk/gtk.h>

namespace platform {

class Form;

namespace internal {

struct FormAccess {
  static GtkWindow* Of(const Form& form) noexcept;
  static bool StayOnTop(const Form& form) noexcept;
  static void ApplyStayOnTop(Form& form);
};

// A dialog frame: a title bar and a close box, no minimise or maximise box,
// no icon of its own; for the program's dialogs and its message boxes. The window manager reads these hints when it first
// manages the window, so they are set before it is mapped; the window is
// realised for them.
void SetDialogFrameHints(GtkWindow* window);

// Stay-on-top windows are lowered while another application is active or a
// modal box of the program is open, and raised again afterwards.
void UpdateStayOnTopWindows();

}  // namespace internal

inline GtkWindow* WindowOf(const Form& form) noexcept { return internal::FormAccess::Of(form); }

}  // namespace platform
