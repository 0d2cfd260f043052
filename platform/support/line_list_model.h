// The entries of a drop-down list as a tree model for its list view.
// Layer-internal: it names toolkit types.
#pragma once

#include <gtk/gtk.h>

#include <cstddef>
#include <optional>
#include <string>

namespace platform::internal {

// A flat list of texts, one string column. A GtkListStore keeps every row
// as a node of a balanced tree and every cell as a node of its own beside
// its copy of the text: some 200 bytes a row on the heap, which a history
// of thousands of addresses feels. Here a row is its text and no more.
// Iterators are valid until the next insertion. The caller owns the
// returned reference.
GtkTreeModel* NewLineListModel();

std::size_t LineCount(GtkTreeModel* model);
// The text of row `index`, which must be below LineCount.
const std::string& LineAt(GtkTreeModel* model, std::size_t index);
// The row an iterator of this model points at; none for a stale iterator or
// one of another model.
std::optional<std::size_t> LineIndexOf(GtkTreeModel* model, const GtkTreeIter* iter);
// Inserts a row before row `index` (at the end for LineCount) and tells the
// model's views.
void InsertLine(GtkTreeModel* model, std::size_t index, std::string text);

}  // namespace platform::internal
