// The drop-down list's entries as the list view reads them: through the
// toolkit's tree-model interface alone, as any view would.
#include "platform/support/line_list_model.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/support/gobject_ptr.h"

using namespace platform;
using namespace platform::internal;

namespace {

// The insertions a view was told of: the row's index, and its text then.
using Insertions = std::vector<std::pair<int, std::string>>;

GObjectPtr<GtkTreeModel> NewModel() { return GObjectPtr<GtkTreeModel>::Adopt(NewLineListModel()); }

// The rows in order, walked as a view walks them.
std::vector<std::string> Rows(GtkTreeModel* model) {
  std::vector<std::string> rows;
  GtkTreeIter iter;
  for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more; more = gtk_tree_model_iter_next(model, &iter)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &iter, 0, &text, -1);
    rows.push_back(text ? text : "(none)");
    g_free(text);
  }
  return rows;
}

TEST(LineListModelTest, RowsInsertedAnywhereAreWalkedAndReadInOrderAndTheirViewsAreTold) {
  auto model = NewModel();
  Insertions told;
  g_signal_connect(model.get(), "row-inserted",
                   G_CALLBACK(+[](GtkTreeModel* self, GtkTreePath* path, GtkTreeIter* iter, gpointer data) {
                     gchar* text = nullptr;
                     gtk_tree_model_get(self, iter, 0, &text, -1);
                     static_cast<Insertions*>(data)->emplace_back(gtk_tree_path_get_indices(path)[0],
                                                                 text ? text : "(none)");
                     g_free(text);
                   }),
                   &told);
  // A history grows at the top; the others are where a caller may insert.
  const std::string long_text(1 << 20, 'x');
  InsertLine(model.get(), 0, "first");
  InsertLine(model.get(), 0, "newest");
  InsertLine(model.get(), 2, "oldest");
  InsertLine(model.get(), 1, long_text);
  InsertLine(model.get(), 0, "");

  const std::vector<std::string> expected = {"", "newest", long_text, "first", "oldest"};
  EXPECT_EQ(Rows(model.get()), expected);
  EXPECT_EQ(LineCount(model.get()), expected.size());
  EXPECT_EQ(gtk_tree_model_iter_n_children(model.get(), nullptr), 5);
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(LineAt(model.get(), i), expected[i]);
  const Insertions insertions = {
      {0, "first"}, {0, "newest"}, {2, "oldest"}, {1, long_text}, {0, ""}};
  EXPECT_EQ(told, insertions);

  // Paths and rows are one to one, backwards too.
  GtkTreeIter iter;
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    ASSERT_TRUE(gtk_tree_model_get_iter(model.get(), &iter, path));
    EXPECT_EQ(LineIndexOf(model.get(), &iter), std::size_t(row));
    GtkTreePath* back = gtk_tree_model_get_path(model.get(), &iter);
    EXPECT_EQ(gtk_tree_path_compare(path, back), 0);
    gtk_tree_path_free(back);
    gtk_tree_path_free(path);
  }
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model.get(), &iter, nullptr, 4));
  std::vector<std::string> backwards;
  do {
    backwards.push_back(LineAt(model.get(), *LineIndexOf(model.get(), &iter)));
  } while (gtk_tree_model_iter_previous(model.get(), &iter));
  EXPECT_EQ(backwards, std::vector<std::string>(expected.rbegin(), expected.rend()));
}

TEST(LineListModelTest, AFlatListRefusesWhatIsNotOneOfItsRowsNow) {
  auto model = NewModel();
  GtkTreeIter iter;
  // Empty: no row at all.
  EXPECT_FALSE(gtk_tree_model_get_iter_first(model.get(), &iter));
  EXPECT_EQ(Rows(model.get()), std::vector<std::string>());

  InsertLine(model.get(), 0, "a");
  InsertLine(model.get(), 1, "b");
  EXPECT_TRUE(gtk_tree_model_get_flags(model.get()) & GTK_TREE_MODEL_LIST_ONLY);
  EXPECT_EQ(gtk_tree_model_get_n_columns(model.get()), 1);
  EXPECT_EQ(gtk_tree_model_get_column_type(model.get(), 0), G_TYPE_STRING);

  // No children, no parents, nothing past either end, no deeper paths.
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model.get(), &iter));
  GtkTreeIter other;
  EXPECT_FALSE(gtk_tree_model_iter_has_child(model.get(), &iter));
  EXPECT_EQ(gtk_tree_model_iter_n_children(model.get(), &iter), 0);
  EXPECT_FALSE(gtk_tree_model_iter_children(model.get(), &other, &iter));
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(model.get(), &other, &iter, 0));
  EXPECT_FALSE(gtk_tree_model_iter_parent(model.get(), &other, &iter));
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(model.get(), &other, nullptr, 2));
  GtkTreeIter first = iter;
  EXPECT_FALSE(gtk_tree_model_iter_previous(model.get(), &first));
  for (const char* path : {"2", "0:0"}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(gtk_tree_model_get_iter_from_string(model.get(), &other, path));
  }

  // An iterator made before an insertion would point at another row now.
  GtkTreeIter stale = iter;
  InsertLine(model.get(), 0, "new");
  EXPECT_EQ(LineIndexOf(model.get(), &stale), std::nullopt);
  EXPECT_EQ(gtk_tree_model_get_path(model.get(), &stale), nullptr);
  EXPECT_FALSE(gtk_tree_model_iter_next(model.get(), &stale));

  // One of another list is no row of this one.
  auto another = NewModel();
  InsertLine(another.get(), 0, "x");
  GtkTreeIter foreign;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(another.get(), &foreign));
  EXPECT_EQ(LineIndexOf(model.get(), &foreign), std::nullopt);

  // Past the end is no place to insert, and the list stays as it was.
  EXPECT_THROW(InsertLine(model.get(), 4, "far"), std::out_of_range);
  EXPECT_EQ(Rows(model.get()), (std::vector<std::string>{"new", "a", "b"}));
}

}  // namespace
