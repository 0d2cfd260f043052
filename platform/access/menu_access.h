// The toolkit objects behind the main menu, its items and their pictures.
// Layer-internal: it needs GTK's headers.
#pragma once

#include <gtk/gtk.h>

namespace platform {

class ImageList;
class MainMenu;
class MenuItem;

namespace internal {

struct MenuAccess {
  static GtkWidget* Of(const MenuItem& item) noexcept;
  static GtkWidget* Of(const MainMenu& menu) noexcept;
  // Null for an index outside the list.
  static GdkPixbuf* PixbufOf(const ImageList& images, int index) noexcept;
};

}  // namespace internal

inline GtkWidget* WidgetOf(const MenuItem& item) noexcept { return internal::MenuAccess::Of(item); }
inline GtkWidget* WidgetOf(const MainMenu& menu) noexcept { return internal::MenuAccess::Of(menu); }
inline GdkPixbuf* PixbufOf(const ImageList& images, int index) noexcept {
  return internal::MenuAccess::PixbufOf(images, index);
}

}  // namespace platform
