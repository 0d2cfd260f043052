// What a screen reader calls the page area.
#pragma once

#include <gtk/gtk.h>

namespace platform::internal {

// Names the view after the page it shows, its title, or «Страница» while the
// page has none, and keeps the name up to date as pages come and go. The
// page's own content reaches the screen reader from the web process.
void NamePageForScreenReaders(GtkWidget* view);

}  // namespace platform::internal
