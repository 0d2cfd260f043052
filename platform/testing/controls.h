// The testing interface of the layer's controls: the toolkit widgets inside
// a combo box, for tests that type, click and look as a user does.
#pragma once

#include "platform/access/combo_box_access.h"

namespace platform {

// In the layer's namespace, as WidgetOf is: a namespace "testing" of its own
// would clash with the test framework's in tests that use both.

// The edit field, which takes the typed keys.
inline GtkWidget* EntryOf(const ComboBox& box) noexcept { return internal::ComboBoxAccess::Entry(box); }
// The arrow button beside it, which opens the list.
inline GtkWidget* ArrowButtonOf(const ComboBox& box) noexcept { return internal::ComboBoxAccess::ArrowButton(box); }
// The list's own pop-up window, mapped while the list is open.
inline GtkWidget* ListWindowOf(const ComboBox& box) noexcept { return internal::ComboBoxAccess::ListWindow(box); }
// The tree view of the entries inside it.
inline GtkWidget* ListViewOf(const ComboBox& box) noexcept { return internal::ComboBoxAccess::ListView(box); }

}  // namespace platform
