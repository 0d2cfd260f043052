/*
 * Backs the panel with a GtkFixed and gives it a style class for CSS rules.
 */
#include "platform/panel.h"

#include <gtk/gtk.h>

#include "platform/access/widget_access.h"

namespace platform {

Panel::Panel(std::string_view name) : Container(name, gtk_fixed_new()) {
  gtk_style_context_add_class(gtk_widget_get_style_context(WidgetOf(*this)), "trundel-panel");
}

}  // namespace platform
