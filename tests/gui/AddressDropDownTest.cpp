// The address box's drop-down list with a long history, opened as a user
// opens it: a real click on its arrow. Thousands of entries must open at
// once, eight rows of the designed height tall and on the screen;
// a long entry is shown cut, and choosing it still goes to the whole of it;
// choosing the entry already shown loads it again; a Cyrillic address shows
// in letters and choosing it loads the very address the engine named.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/EventTrace.h"
#include "support/RequestLineServer.h"

using namespace platform;
using namespace testing_support;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The height of one entry as the main window designs it.
constexpr int DesignedItemHeight = 13;

class AddressDropDownTest : public TracedProgramTest {
 protected:
  void SetUp() override {
    TracedProgramTest::SetUp();
    StartTracing();
  }

  // Fills the history as that many download-begins would.
  void FillHistory(int entries) {
    for (int i = 0; i < entries; ++i) Main().ComboBox.Insert(0, "http://127.0.0.1/page/" + std::to_string(i));
    ProcessMessages();
  }

  GtkWidget* ListView() const { return ListViewOf(Main().ComboBox); }
  GtkTreeView* List() const { return GTK_TREE_VIEW(ListView()); }
  GtkWidget* ListWindow() const { return ListWindowOf(Main().ComboBox); }

  // The row's box in the list view's own coordinates.
  GdkRectangle RowArea(int row) const {
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    GdkRectangle area;
    gtk_tree_view_get_background_area(List(), path, nullptr, &area);
    gtk_tree_path_free(path);
    gtk_tree_view_convert_bin_window_to_widget_coords(List(), area.x, area.y, &area.x, &area.y);
    return area;
  }

  // The rows wholly in view, and the first of them.
  int VisibleRows(int* first_row = nullptr) const {
    GtkTreePath *first = nullptr, *last = nullptr;
    if (!gtk_tree_view_get_visible_range(List(), &first, &last)) return 0;
    const int from = gtk_tree_path_get_indices(first)[0], to = gtk_tree_path_get_indices(last)[0];
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
    GdkRectangle visible;
    gtk_tree_view_get_visible_rect(List(), &visible);
    int rows = 0;
    for (int row = from; row <= to; ++row) {
      GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
      GdkRectangle area;
      gtk_tree_view_get_background_area(List(), path, nullptr, &area);
      gtk_tree_path_free(path);
      gtk_tree_view_convert_bin_window_to_tree_coords(List(), area.x, area.y, &area.x, &area.y);
      if (area.y < visible.y || area.y + area.height > visible.y + visible.height) continue;
      if (rows++ == 0 && first_row) *first_row = row;
    }
    return rows;
  }

  // The rows' designed height at the window's scale.
  int DesignedRowHeight() const {
    const double scale = double(Main().ComboBox.ActualBounds().height) / Main().ComboBox.DesignedBounds().height;
    return Scaled(DesignedItemHeight, scale);
  }

  bool ListOpen() const { return gtk_widget_get_mapped(ListWindow()); }

  // What the open list's row lays out, as its cell is given it for drawing.
  std::string ShownText(int row) const {
    GtkTreeIter iter;
    GtkTreeModel* model = gtk_tree_view_get_model(List());
    EXPECT_NE(model, nullptr) << "the open list has no rows";
    if (!model || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, row)) {
      ADD_FAILURE() << "the open list has no row " << row;
      return {};
    }
    GtkTreeViewColumn* column = gtk_tree_view_get_column(List(), 0);
    gtk_tree_view_column_cell_set_cell_data(column, model, &iter, FALSE, FALSE);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    EXPECT_NE(cells, nullptr);
    if (!cells) return {};
    gchar* shown = nullptr;
    g_object_get(cells->data, "text", &shown, nullptr);
    g_list_free(cells);
    std::string text = shown ? shown : "";
    g_free(shown);
    return text;
  }

  // The rows of the open list as it shows them, first to last.
  std::vector<std::string> ShownRows() const {
    std::vector<std::string> rows;
    GtkTreeModel* model = gtk_tree_view_get_model(List());
    const int count = model ? gtk_tree_model_iter_n_children(model, nullptr) : 0;
    for (int row = 0; row < count; ++row) rows.push_back(ShownText(row));
    return rows;
  }

  // The keys of the system's combo box: F4 in the edit field opens the list,
  // Escape in the open list closes it. No pointer goes through the X server.
  void OpenByKey() { TypeKey(EntryOf(Main().ComboBox), GDK_KEY_F4); }
  // Closing ends the list's grab, and the toolkit reports that end as a
  // broken grab once the X server has answered: a list opened again before
  // that report is closed by it. A user's next key comes long after; the
  // tests wait for the report before they go on.
  void CloseByKey() {
    TypeKey(ListView(), GDK_KEY_Escape);
    gdk_display_sync(gdk_display_get_default());
    RunFor(100ms);
  }

  // Clicks the arrow with the real pointer and waits until the list has
  // been drawn on the screen; how long that took.
  std::chrono::milliseconds OpenByArrow() {
    GtkWidget* arrow = ArrowButtonOf(Main().ComboBox);
    return OpenAndTime([&] {
      ClickWithPointer(arrow, gtk_widget_get_allocated_width(arrow) / 2, gtk_widget_get_allocated_height(arrow) / 2);
    });
  }
  std::chrono::milliseconds OpenAndTime(const std::function<void()>& open) {
    int draws = 0;
    gulong counter = g_signal_connect_after(List(), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) {
      ++*static_cast<int*>(count);
      return FALSE;
    }), &draws);
    const auto start = Clock::now();
    open();
    EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(ListWindow()) && draws > 0; })) << "the list did not open";
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    g_signal_handler_disconnect(List(), counter);
    return took;
  }
};

TEST_F(AddressDropDownTest, ThousandsOfEntriesOpenAtOnceEightRowsTallOnTheScreen) {
  GdkRectangle screen;
  gdk_monitor_get_geometry(gdk_display_get_primary_monitor(gdk_display_get_default()), &screen);
  int filled = 0;
  for (int entries : {2000, 10000}) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    FillHistory(entries - filled);
    filled = entries;
    ASSERT_GE(static_cast<int>(Main().ComboBox.Count()), entries);

    const auto took = OpenByArrow();
    std::printf("drop-down with %zu entries opened in %lld ms\n", Main().ComboBox.Count(),
                static_cast<long long>(took.count()));
    // The pointer's way through xdotool and the X server is most of this,
    // and slow on a loaded machine; the list's own cost is measured below.
    EXPECT_LT(took, 10s);
    ASSERT_TRUE(ListOpen());

    // Eight whole rows of the designed height, a window no taller than them
    // and its frame, all of it on the screen.
    int first_row = -1;
    EXPECT_EQ(VisibleRows(&first_row), 8);
    EXPECT_EQ(first_row, 0) << "the list opened away from its newest entries";
    EXPECT_EQ(RowArea(0).height, DesignedRowHeight());
    int x = 0, y = 0, width = 0, height = 0;
    gdk_window_get_geometry(gtk_widget_get_window(ListWindow()), nullptr, nullptr, &width, &height);
    gdk_window_get_origin(gtk_widget_get_window(ListWindow()), &x, &y);
    EXPECT_LE(height, 8 * DesignedRowHeight() + 4);
    EXPECT_GE(y, screen.y);
    EXPECT_LE(y + height, screen.y + screen.height);
    EXPECT_EQ(width, Main().ComboBox.ActualBounds().width);

    // The list scrolls: the last entry can be brought into view.
    GtkTreePath* last = gtk_tree_path_new_from_indices(static_cast<int>(Main().ComboBox.Count()) - 1, -1);
    gtk_tree_view_scroll_to_cell(List(), last, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(last);
    EXPECT_TRUE(WaitFor([&] {
      GtkTreePath *first = nullptr, *end = nullptr;
      if (!gtk_tree_view_get_visible_range(List(), &first, &end)) return false;
      int shown = gtk_tree_path_get_indices(end)[0];
      gtk_tree_path_free(first);
      gtk_tree_path_free(end);
      return shown == static_cast<int>(Main().ComboBox.Count()) - 1;
    }));

    // A click elsewhere closes it, and the program goes on.
    ClickWithPointer(Main().StatusBar);
    EXPECT_TRUE(WaitFor([&] { return !ListOpen(); }));

    // Opened by its key, without the pointer's round trip through the X
    // server: the list's own cost.
    const auto own = OpenAndTime([&] { OpenByKey(); });
    std::printf("drop-down with %zu entries opened by its key in %lld ms\n", Main().ComboBox.Count(),
                static_cast<long long>(own.count()));
    EXPECT_LT(own, 1s);
    EXPECT_EQ(VisibleRows(), 8);
    CloseByKey();
    EXPECT_FALSE(ListOpen());
  }
  EXPECT_TRUE(trace_->events.empty()) << "opening and closing the list navigated";
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AddressDropDownTest, ALongEntryShowsCutAndChoosingItGoesToTheWholeAddress) {
  const std::string path = "/long/" + std::string(5000, 'a') + "/end";
  server_.AddHtml(path, "Long");
  const std::string address = server_.Url(path);
  // A page named by an address of 8 MB, as a script can make one.
  const std::string huge = server_.Url("/huge/") + std::string(8 << 20, 'h');
  FillHistory(3000);
  Main().ComboBox.Insert(0, huge);
  Main().ComboBox.Insert(2, Utf8ToAnsi(address));

  // Opened by its key: with the 8 MB row laid out whole this took 7 s.
  const auto took = OpenAndTime([&] { OpenByKey(); });
  EXPECT_LT(took, 1s);
  ASSERT_TRUE(ListOpen());
  // Each row lays out a bounded start of its entry, ending in an ellipsis;
  // the list keeps the entry whole.
  std::string row_text;
  for (const auto& [row, whole] : {std::pair{0, huge}, std::pair{2, address}}) {
    SCOPED_TRACE(row);
    row_text = ShownText(row);
    EXPECT_LE(g_utf8_strlen(row_text.c_str(), -1), 2001);
    EXPECT_EQ(row_text.substr(row_text.size() - 3), "…");
    EXPECT_EQ(whole.rfind(row_text.substr(0, row_text.size() - 3), 0), 0u) << "the row shows another text";
    EXPECT_EQ(Main().ComboBox.Item(row), whole);
  }

  // A real click on that row chooses it: the box holds the whole address,
  // shows a cut one, and the whole address is loaded.
  GdkRectangle row = RowArea(2);
  ClickWithPointer(ListView(), row.x + row.width / 2, row.y + row.height / 2);
  ASSERT_TRUE(WaitForCompletes(1));
  EXPECT_FALSE(ListOpen());
  EXPECT_EQ(server_.RequestCount(path), 1);
  ASSERT_NE(trace_->First(Event::BeforeNavigate), nullptr);
  EXPECT_EQ(trace_->First(Event::BeforeNavigate)->url, address);
  EXPECT_EQ(trace_->First(Event::BeforeNavigate)->box_after, address);
  EXPECT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), address);
  EXPECT_EQ(WideToUtf8(Main().ComboBox.TextAsTyped()), address);
  const std::string in_entry = gtk_entry_get_text(GTK_ENTRY(EntryOf(Main().ComboBox)));
  EXPECT_LE(g_utf8_strlen(in_entry.c_str(), -1), 2001);
  EXPECT_EQ(in_entry, row_text);

  // Enter in the box then goes to the whole address again, not the cut one.
  trace_->Clear();
  TypeKey(EntryOf(Main().ComboBox), GDK_KEY_Return);
  ASSERT_TRUE(WaitForCompletes(1));
  EXPECT_EQ(server_.RequestCount(path), 2);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AddressDropDownTest, EntriesAddedWhileTheListIsOpenOrClosedShowInOrderWhenItOpens) {
  FillHistory(3);
  auto expected = [&] {
    std::vector<std::string> items;
    for (const AnsiString& item : Main().ComboBox.Items()) items.push_back(AnsiToUtf8(item));
    return items;
  };
  OpenByKey();
  ASSERT_TRUE(WaitFor([&] { return ListOpen(); }));
  EXPECT_EQ(ShownRows(), expected());

  // A page that comes while the list is open: its entry shows at the top at
  // once, the others below it, and the highlight stays on the entry it was on.
  GtkTreePath* before = nullptr;
  gtk_tree_view_get_cursor(List(), &before, nullptr);
  ASSERT_NE(before, nullptr);
  const int highlighted = gtk_tree_path_get_indices(before)[0];
  gtk_tree_path_free(before);
  Main().ComboBox.Insert(0, "http://127.0.0.1/while-open");
  Main().ComboBox.Insert(Main().ComboBox.Count(), "http://127.0.0.1/oldest");
  ProcessMessages();
  EXPECT_EQ(ShownRows(), expected());
  EXPECT_EQ(ShownRows().front(), "http://127.0.0.1/while-open");
  GtkTreePath* after = nullptr;
  gtk_tree_view_get_cursor(List(), &after, nullptr);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(gtk_tree_path_get_indices(after)[0], highlighted + 1);
  gtk_tree_path_free(after);

  // Closed, more pages come; opened again, the list shows every entry in
  // order, and a row clicked in it is the entry the box then holds and loads.
  CloseByKey();
  ASSERT_FALSE(ListOpen());
  Main().ComboBox.Insert(0, "http://127.0.0.1/while-closed");
  server_.AddHtml("/middle", "Middle");
  const std::string middle = server_.Url("/middle");
  Main().ComboBox.Insert(2, Utf8ToAnsi(middle));
  ProcessMessages();
  OpenByKey();
  ASSERT_TRUE(WaitFor([&] { return ListOpen(); }));
  const std::vector<std::string> rows = ShownRows();
  EXPECT_EQ(rows, expected());
  // The home page's entry, the three filled, and the four added.
  ASSERT_EQ(rows.size(), 8u);
  EXPECT_EQ(rows[0], "http://127.0.0.1/while-closed");
  EXPECT_EQ(rows[2], middle);
  EXPECT_EQ(rows.back(), "http://127.0.0.1/oldest");
  trace_->Clear();
  const GdkRectangle row = RowArea(2);
  ClickWithPointer(ListView(), row.x + row.width / 2, row.y + row.height / 2);
  EXPECT_TRUE(WaitFor([&] { return !ListOpen(); }));
  EXPECT_EQ(AnsiToUtf8(Main().ComboBox.Text()), middle);
  ASSERT_TRUE(WaitForCompletes(1));
  EXPECT_EQ(server_.RequestCount("/middle"), 1);
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AddressDropDownTest, AShortListIsAsTallAsItsEntriesAndALongOneScrollsInEightRows) {
  // The home page's entry alone at first; then more, up to one past the
  // eight rows the list shows, and the list opened after each.
  int filled = static_cast<int>(Main().ComboBox.Count());
  ASSERT_EQ(filled, 1);
  for (int entries : {1, 2, 8, 9}) {
    SCOPED_TRACE(std::to_string(entries) + " entries");
    FillHistory(entries - filled);
    filled = entries;
    OpenByKey();
    ASSERT_TRUE(WaitFor([&] { return ListOpen(); }));
    const int rows = std::min(entries, 8);
    int height = 0;
    EXPECT_TRUE(WaitFor([&] {
      gdk_window_get_geometry(gtk_widget_get_window(ListWindow()), nullptr, nullptr, nullptr, &height);
      return VisibleRows() == rows && height == rows * DesignedRowHeight() + 2;
    })) << rows << " rows of " << DesignedRowHeight() << " px and the one-pixel frame, in a list " << height
        << " px tall showing " << VisibleRows() << " rows";
    EXPECT_EQ(ShownRows().size(), std::size_t(entries));
    CloseByKey();
    ASSERT_FALSE(ListOpen());
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

// Choosing from the list the entry the box already shows is a choice like
// any other: the page loads again, whether by a click on the entry's row or
// by Enter on it, highlighted as the list opens.
TEST_F(AddressDropDownTest, ChoosingTheEntryAlreadyShownLoadsItAgain) {
  server_.AddHtml("/again", "Again");
  server_.AddHtml("/other", "Other");
  const std::string again = server_.Url("/again");
  Main().ComboBox.Insert(0, Utf8ToAnsi(server_.Url("/other")));
  Main().ComboBox.Insert(0, Utf8ToAnsi(again));
  Main().ComboBox.Choose(0);
  ASSERT_TRUE(WaitForCompletes(1));
  ASSERT_EQ(server_.RequestCount("/again"), 1);

  struct Way {
    const char* name;
    std::function<void()> open;
    std::function<void(int row)> choose;
  };
  const Way ways[] = {
      {"a click on its row", [this] { OpenByArrow(); },
       [this](int row) {
         GdkRectangle area = RowArea(row);
         ClickWithPointer(ListView(), area.x + area.width / 2, area.y + area.height / 2);
       }},
      {"Enter on its highlighted row", [this] { OpenByKey(); }, [this](int) { TypeKey(ListView(), GDK_KEY_Return); }},
  };
  int requests = 1;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Each load put its entry on top, and the shown entry moved down with it.
    const std::string box = WideToUtf8(Main().ComboBox.TextAsTyped());
    ASSERT_EQ(box, again);
    way.open();
    ASSERT_TRUE(WaitFor("the list open", [&] { return ListOpen(); }));
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    ASSERT_TRUE(gtk_tree_selection_get_selected(gtk_tree_view_get_selection(List()), &model, &iter))
        << "no entry highlighted";
    g_autoptr(GtkTreePath) highlighted = gtk_tree_model_get_path(model, &iter);
    const int row = gtk_tree_path_get_indices(highlighted)[0];
    ASSERT_EQ(Main().ComboBox.Item(row), again) << "the highlighted row is not the shown entry";

    trace_->Clear();
    way.choose(row);
    ++requests;
    ASSERT_TRUE(WaitFor(
        "the shown entry loaded again", [&] { return server_.RequestCount("/again") == requests; },
        [&] { return std::to_string(server_.RequestCount("/again")) + " requests for it"; }));
    ASSERT_TRUE(WaitForCompletes(1));
    EXPECT_FALSE(ListOpen());
    ASSERT_NE(trace_->First(Event::BeforeNavigate), nullptr);
    EXPECT_EQ(trace_->First(Event::BeforeNavigate)->url, again);
    EXPECT_EQ(WideToUtf8(Main().ComboBox.TextAsTyped()), again);
    // The list's grab ends with a report from the X server; the next opening
    // waits for it, as CloseByKey does.
    gdk_display_sync(gdk_display_get_default());
    RunFor(100ms);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(AddressDropDownTest, ACyrillicAddressShowsInLettersAndChoosingItLoadsTheSameAddress) {
  // Pages without titles: their entries are their addresses.
  RequestLineServer server("<!DOCTYPE html><p>a page</p>");
  struct Case {
    const char* what;
    std::string sent;   // the path and query as the engine names them
    std::string wire;   // as the server receives them
    std::string shown;  // as the status line and the list show them
  };
  const std::string cyrillic =
      "/index.php/%D0%9F%D1%80%D0%BE%D0%B2%D0%B5%D1%80%D0%BA%D0%B0_%D0%BA%D0%BE%D0%B4%D0%B8%D1%80%D0%BE%D0%B2%D0%BA%D0%B8";
  const Case cases[] = {
      {"Cyrillic path", cyrillic, cyrillic, "/index.php/Проверка_кодировки"},
      {"Cyrillic query", "/search?q=%D0%BA%D0%BE%D1%82&x=%20%2F", "/search?q=%D0%BA%D0%BE%D1%82&x=%20%2F",
       "/search?q=кот&x=%20%2F"},
      // The engine names the address as the link wrote it; its network
      // library writes the escapes of the path in upper case.
      {"escapes in lower case", "/wiki/%d0%bf", "/wiki/%D0%BF", "/wiki/%d0%bf"},
      {"a direction override", "/wiki/%D0%B0%E2%80%AE", "/wiki/%D0%B0%E2%80%AE", "/wiki/а%E2%80%AE"},
      // The code page has no 'ü': decoded, the entry would name another page.
      {"a letter outside the code page", "/wiki/m%C3%BCnchen", "/wiki/m%C3%BCnchen", "/wiki/m%C3%BCnchen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace_->Clear();
    LoadAndWait(server.Url(c.sent));
    ASSERT_FALSE(server.Targets().empty());
    EXPECT_EQ(server.Targets().back(), c.wire);
    const Event* before = trace_->First(Event::BeforeNavigate);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->url, server.Url(c.sent)) << "the engine named another address";
    EXPECT_EQ(before->status, Connecting(server.Url(c.shown)));
    EXPECT_EQ(History().front(), server.Url(c.shown));
  }

  // Each entry, chosen with a real click in the open list, shows its letters
  // there and goes back to the address the engine named.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::string> history = History();
    const auto entry = std::find(history.begin(), history.end(), server.Url(c.shown));
    ASSERT_NE(entry, history.end());
    const int row = static_cast<int>(entry - history.begin());
    OpenByArrow();
    ASSERT_TRUE(ListOpen());
    EXPECT_EQ(ShownText(row), server.Url(c.shown));
    trace_->Clear();
    const std::size_t requests = server.Targets().size();
    const GdkRectangle area = RowArea(row);
    ClickWithPointer(ListView(), area.x + area.width / 2, area.y + area.height / 2);
    ASSERT_TRUE(WaitForCompletes(1));
    ASSERT_EQ(server.Targets().size(), requests + 1);
    EXPECT_EQ(server.Targets().back(), c.wire) << "the chosen entry asked the server for another target";
    ASSERT_NE(trace_->First(Event::BeforeNavigate), nullptr);
    EXPECT_EQ(trace_->First(Event::BeforeNavigate)->url, server.Url(c.sent));
    EXPECT_EQ(WideToUtf8(LocationURL(Main().WebBrowser)), server.Url(c.sent));
    EXPECT_EQ(WideToUtf8(Main().ComboBox.TextAsTyped()), server.Url(c.shown));
    // The list's grab ends with a report from the X server; the next opening
    // waits for it, as CloseByKey does.
    gdk_display_sync(gdk_display_get_default());
    RunFor(100ms);
  }
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
