// Acting on a window from inside its modal run, as a user does while the
// window is up.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>

#include "platform/form.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Windows.h"

namespace testing_support {

// Calls `open`, which shows `window` modally; once the window is up and
// mapped, runs `inside` from within the modal run, and closes the window
// afterwards if `inside` left it open. Returns whether `inside` ran.
inline bool WhileModal(platform::Form& window, const std::function<void()>& open,
                       const std::function<void()>& inside) {
  bool ran = false;
  platform::Post([&] {
    bool up = platform::RunUntil(
        [&] {
          return window.Modal() && window.Visible() && gtk_widget_get_mapped(GTK_WIDGET(platform::WindowOf(window)));
        },
        std::chrono::seconds(10));
    if (up) {
      ran = true;
      inside();
    }
    if (window.Modal() && window.Visible()) window.Close();
  });
  open();
  return ran;
}

// The toolkit's message box on the screen now, or null.
inline GtkWindow* OpenMessageBox() { return Toplevel({.type = GTK_TYPE_MESSAGE_DIALOG}); }

}  // namespace testing_support
