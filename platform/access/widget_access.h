// The toolkit widget behind a control, for the layer's own sources and the
// tests' interface. The program never includes this: it needs GTK's headers.
#pragma once

#include <gtk/gtk.h>

#include "platform/control.h"

namespace platform {
namespace internal {

// A widget a control is built on; the control takes its floating reference.
struct NewWidget {
  NewWidget(GtkWidget* new_widget) noexcept : widget(new_widget) {}
  GtkWidget* widget;
};

struct WidgetAccess {
  static GtkWidget* Of(const Control& control) noexcept;
};

}  // namespace internal

inline GtkWidget* WidgetOf(const Control& control) noexcept { return internal::WidgetAccess::Of(control); }

}  // namespace platform
