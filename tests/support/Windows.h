// The toolkit's windows and widget trees as the tests look for them: one
// toplevel found by its kind, title or name, and the widgets under a root.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// How far on the screen a toplevel must be to count as there.
enum class Shown {
  Any,      // created, shown or not
  Visible,  // shown by the program (gtk_widget_show), perhaps not yet mapped
  Mapped,   // on the screen: mapped by the window manager
};

// What a toplevel must be to match; every field left empty matches all.
struct WindowMatch {
  GType type = GTK_TYPE_WINDOW;
  Shown shown = Shown::Mapped;
  std::optional<std::string> title = {};
  std::optional<std::string> name = {};  // the widget's name (gtk_widget_set_name)
  std::optional<GtkWindowType> window_type = {};
  std::function<bool(GtkWindow*)> also = {};
};

// The matching toplevels, oldest first (the order the toolkit made them in).
std::vector<GtkWindow*> Toplevels(const WindowMatch& match);

// Which of several matching toplevels is wanted.
enum class Pick { Newest, Oldest };
// One matching toplevel, or null: the newest unless told otherwise, so that
// a dialog opened over another is the one found.
GtkWindow* Toplevel(const WindowMatch& match, Pick pick = Pick::Newest);

// How a widget tree is walked.
struct Walk {
  // Also the toolkit's own parts of a widget, which it lists to no one
  // (a dialog's button row, a combo box's button): gtk_container_forall.
  bool internal_children = false;
  // Whether to look inside this widget; every container is entered when
  // left empty. The root is asked too.
  std::function<bool(GtkWidget*)> enter = {};
};

// The widgets under `root` (itself included) that `matches`, depth first in
// the order they are laid out: a grid's children in the order they were
// added (it lists them last first).
std::vector<GtkWidget*> WidgetsUnder(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches,
                                     const Walk& walk = {});
// The first of them, or null.
GtkWidget* FirstWidgetUnder(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches, const Walk& walk = {});

// A widget-type test, for the walks above.
inline std::function<bool(GtkWidget*)> OfType(GType type) {
  return [type](GtkWidget* widget) { return G_TYPE_CHECK_INSTANCE_TYPE(widget, type); };
}

// In the toolkit's print dialog, selects the printer that prints to a file,
// as a click in its list does; false when the list has none.
bool SelectFilePrinter(GtkWidget* print_dialog);

}  // namespace testing_support
