/*
 * Finds toplevels by filtering GTK's own list, and widgets by a recursive walk that gathers its
 * matches into one vector. The forms that return a single result run the full search and take one
 * end of that vector, or null when it is empty. The pointers are borrowed: no reference is taken,
 * so they hold only as long as the toolkit keeps the widgets. The printer selection uses the same
 * walk to find its list.
 */
#include "support/Windows.h"

#include <algorithm>

namespace testing_support {

namespace {

bool Matches(GtkWindow* window, const WindowMatch& match) {
  GtkWidget* widget = GTK_WIDGET(window);
  if (!G_TYPE_CHECK_INSTANCE_TYPE(window, match.type)) return false;
  if (match.shown == Shown::Visible && !gtk_widget_get_visible(widget)) return false;
  if (match.shown == Shown::Mapped && !gtk_widget_get_mapped(widget)) return false;
  // An untitled window gives null here, which g_strcmp0 treats as different from any string, so it
  // fails even against a wanted title of "".
  if (match.title && g_strcmp0(gtk_window_get_title(window), match.title->c_str()) != 0) return false;
  if (match.name && *match.name != gtk_widget_get_name(widget)) return false;
  if (match.window_type && gtk_window_get_window_type(window) != *match.window_type) return false;
  // Asked last, so `also` sees only windows that passed the other tests and may rely on their
  // type.
  return !match.also || match.also(window);
}

void Collect(GtkWidget* widget, const std::function<bool(GtkWidget*)>& matches, const Walk& walk,
             std::vector<GtkWidget*>& found) {
  // Tested before `enter` is asked: a widget that is not to be entered can still be found itself.
  if (matches(widget)) found.push_back(widget);
  if (!GTK_IS_CONTAINER(widget) || (walk.enter && !walk.enter(widget))) return;
  std::vector<GtkWidget*> children;
  // Without captures the lambda converts to the C callback type; the vector therefore travels
  // through `data`.
  GtkCallback add = [](GtkWidget* child, gpointer data) {
    static_cast<std::vector<GtkWidget*>*>(data)->push_back(child);
  };
  if (walk.internal_children)
    gtk_container_forall(GTK_CONTAINER(widget), add, &children);
  else
    gtk_container_foreach(GTK_CONTAINER(widget), add, &children);
  if (GTK_IS_GRID(widget)) std::reverse(children.begin(), children.end());
  for (GtkWidget* child : children) Collect(child, matches, walk, found);
}

}  // namespace

std::vector<GtkWindow*> Toplevels(const WindowMatch& match) {
  // The toolkit lists its toplevels oldest first; the list does not hold them.
  g_autoptr(GList) windows = gtk_window_list_toplevels();
  std::vector<GtkWindow*> found;
  for (GList* w = windows; w; w = w->next)
    if (Matches(GTK_WINDOW(w->data), match)) found.push_back(GTK_WINDOW(w->data));
  return found;
}

GtkWindow* Toplevel(const WindowMatch& match, Pick pick) {
  std::vector<GtkWindow*> found = Toplevels(match);
  if (found.empty()) return nullptr;
  // The list is oldest first, so the newest is at the back.
  return pick == Pick::Newest ? found.back() : found.front();
}

std::vector<GtkWidget*> WidgetsUnder(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches,
                                     const Walk& walk) {
  std::vector<GtkWidget*> found;
  // A null root yields an empty result, which FirstWidgetUnder turns into null and
  // SelectFilePrinter into false.
  if (root) Collect(root, matches, walk, found);
  return found;
}

GtkWidget* FirstWidgetUnder(GtkWidget* root, const std::function<bool(GtkWidget*)>& matches, const Walk& walk) {
  std::vector<GtkWidget*> found = WidgetsUnder(root, matches, walk);
  return found.empty() ? nullptr : found.front();
}

bool SelectFilePrinter(GtkWidget* print_dialog) {
  GtkWidget* found = FirstWidgetUnder(print_dialog, OfType(GTK_TYPE_TREE_VIEW), {.internal_children = true});
  if (!found) return false;
  GtkTreeView* list = GTK_TREE_VIEW(found);
  GtkTreeModel* model = gtk_tree_view_get_model(list);
  GtkTreeIter row;
  for (bool more = gtk_tree_model_get_iter_first(model, &row); more; more = gtk_tree_model_iter_next(model, &row)) {
    // The list's name column.
    g_autofree char* name = nullptr;
    gtk_tree_model_get(model, &row, 1, &name, -1);
    // An exact comparison, so the row is found only while the toolkit shows its Russian texts.
    if (g_strcmp0(name, "Печатать в файл") != 0) continue;
    gtk_tree_selection_select_iter(gtk_tree_view_get_selection(list), &row);
    return true;
  }
  return false;
}

}  // namespace testing_support
