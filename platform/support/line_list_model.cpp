#include "platform/support/line_list_model.h"

#include <deque>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

struct Lines {
  // A deque: a new first row, which is where a history grows, moves no
  // other row, and the rows sit in blocks of several.
  std::deque<std::string> rows;
  // Marks the iterators made since the last insertion; it starts at
  // random so that another list's iterators are refused too.
  int stamp = static_cast<int>(g_random_int() | 1u);
};

}  // namespace

typedef struct {
  GObject parent;
  Lines lines;  // constructed in init, destroyed in finalize
} TrundelLineList;
typedef struct {
  GObjectClass parent_class;
} TrundelLineListClass;

static void trundel_line_list_tree_model_init(GtkTreeModelIface* iface);

G_DEFINE_TYPE_WITH_CODE(TrundelLineList, trundel_line_list, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, trundel_line_list_tree_model_init))

namespace {

Lines& LinesOf(GtkTreeModel* model) { return reinterpret_cast<TrundelLineList*>(model)->lines; }

// An iterator that points at no row, as the interface asks on failure.
gboolean Nowhere(GtkTreeIter* iter) {
  iter->stamp = 0;
  return FALSE;
}

// The iterator for row `index`, or false past the last row.
gboolean Point(GtkTreeModel* model, GtkTreeIter* iter, std::size_t index) {
  const Lines& lines = LinesOf(model);
  if (index >= lines.rows.size()) return Nowhere(iter);
  iter->stamp = lines.stamp;
  iter->user_data = GSIZE_TO_POINTER(index);
  iter->user_data2 = iter->user_data3 = nullptr;
  return TRUE;
}

// The row of a valid iterator of this model, or false for a stale or
// foreign one.
bool RowOf(GtkTreeModel* model, const GtkTreeIter* iter, std::size_t& index) {
  const Lines& lines = LinesOf(model);
  if (!iter || iter->stamp != lines.stamp) return false;
  index = GPOINTER_TO_SIZE(iter->user_data);
  return index < lines.rows.size();
}

}  // namespace

static void trundel_line_list_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = [](GtkTreeModel*) { return GtkTreeModelFlags(GTK_TREE_MODEL_LIST_ONLY); };
  iface->get_n_columns = [](GtkTreeModel*) { return 1; };
  iface->get_column_type = [](GtkTreeModel*, int column) { return column == 0 ? G_TYPE_STRING : G_TYPE_INVALID; };
  iface->get_iter = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) -> gboolean {
    int depth = 0;
    const int* indices = gtk_tree_path_get_indices_with_depth(path, &depth);
    if (depth != 1 || indices[0] < 0) return Nowhere(iter);
    return Point(model, iter, static_cast<std::size_t>(indices[0]));
  };
  iface->get_path = [](GtkTreeModel* model, GtkTreeIter* iter) -> GtkTreePath* {
    std::size_t index = 0;
    if (!RowOf(model, iter, index)) return nullptr;
    return gtk_tree_path_new_from_indices(static_cast<int>(index), -1);
  };
  iface->get_value = [](GtkTreeModel* model, GtkTreeIter* iter, int column, GValue* value) {
    g_value_init(value, G_TYPE_STRING);
    std::size_t index = 0;
    if (column == 0 && RowOf(model, iter, index)) g_value_set_string(value, LinesOf(model).rows[index].c_str());
  };
  iface->iter_next = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
    std::size_t index = 0;
    if (!RowOf(model, iter, index)) return Nowhere(iter);
    return Point(model, iter, index + 1);
  };
  iface->iter_previous = [](GtkTreeModel* model, GtkTreeIter* iter) -> gboolean {
    std::size_t index = 0;
    if (!RowOf(model, iter, index) || index == 0) return Nowhere(iter);
    return Point(model, iter, index - 1);
  };
  // A list: the rows are the children of the top alone, and have none.
  iface->iter_children = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) -> gboolean {
    if (parent) return Nowhere(iter);
    return Point(model, iter, 0);
  };
  iface->iter_has_child = [](GtkTreeModel*, GtkTreeIter*) -> gboolean { return FALSE; };
  iface->iter_n_children = [](GtkTreeModel* model, GtkTreeIter* iter) -> int {
    return iter ? 0 : static_cast<int>(LinesOf(model).rows.size());
  };
  iface->iter_nth_child = [](GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, int n) -> gboolean {
    if (parent || n < 0) return Nowhere(iter);
    return Point(model, iter, static_cast<std::size_t>(n));
  };
  iface->iter_parent = [](GtkTreeModel*, GtkTreeIter* iter, GtkTreeIter*) -> gboolean { return Nowhere(iter); };
}

static void trundel_line_list_class_init(TrundelLineListClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = [](GObject* self) {
    reinterpret_cast<TrundelLineList*>(self)->lines.~Lines();
    G_OBJECT_CLASS(trundel_line_list_parent_class)->finalize(self);
  };
}

static void trundel_line_list_init(TrundelLineList* self) { new (&self->lines) Lines(); }

namespace platform::internal {

GtkTreeModel* NewLineListModel() { return GTK_TREE_MODEL(g_object_new(trundel_line_list_get_type(), nullptr)); }

std::size_t LineCount(GtkTreeModel* model) { return LinesOf(model).rows.size(); }

const std::string& LineAt(GtkTreeModel* model, std::size_t index) { return LinesOf(model).rows.at(index); }

std::optional<std::size_t> LineIndexOf(GtkTreeModel* model, const GtkTreeIter* iter) {
  std::size_t index = 0;
  if (!RowOf(model, iter, index)) return std::nullopt;
  return index;
}

void InsertLine(GtkTreeModel* model, std::size_t index, std::string text) {
  Lines& lines = LinesOf(model);
  if (index > lines.rows.size()) throw std::out_of_range("past the end of the list");
  lines.rows.insert(lines.rows.begin() + static_cast<std::ptrdiff_t>(index), std::move(text));
  // Every row from here on has moved: iterators made before point elsewhere.
  if (++lines.stamp == 0) lines.stamp = 1;  // 0 marks an iterator that points nowhere
  GtkTreeIter iter;
  Point(model, &iter, index);
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<int>(index), -1);
  gtk_tree_model_row_inserted(model, path, &iter);
  gtk_tree_path_free(path);
}

}  // namespace platform::internal
