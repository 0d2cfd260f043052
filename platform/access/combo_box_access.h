// The toolkit widgets inside a combo box, for the layer's testing interface.
#pragma once

#include <gtk/gtk.h>

#include "platform/combo_box.h"

namespace platform {
namespace internal {

struct ComboBoxAccess {
  static GtkWidget* Entry(const ComboBox& box) noexcept;
  static GtkWidget* ArrowButton(const ComboBox& box) noexcept;
  static GtkWidget* ListWindow(const ComboBox& box) noexcept;
  static GtkWidget* ListView(const ComboBox& box) noexcept;
};

}  // namespace internal
}  // namespace platform
