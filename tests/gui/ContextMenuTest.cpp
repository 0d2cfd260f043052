// The page's context menu, opened with a real right click: Russian labels
// whatever the locale, and nothing that opens a second window or the
// engine's developer tools.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;
using testing_support::Xdotool;

namespace {

// Fills the page, so that a click in its middle hits it.
const std::string Wide = "style='position:fixed;left:0;top:0;width:100%;height:100%;display:block;font-size:40px'";

struct MenuCase {
  const char* name;
  std::string body;
  std::vector<std::string> items;  // "-" for a separator
};
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

const MenuCase kMenuCases[] = {
    {"Link", "<a href='/next' " + Wide + ">link</a>",
     {"Открыть ссылку", "Сохранить объект как…", "Копировать адрес ссылки"}},
    {"Image", "<img src='/picture.svg' " + Wide + ">",
     {"Сохранить изображение как…", "Копировать изображение", "Копировать адрес изображения"}},
    {"LinkedImage", "<a href='/next'><img src='/picture.svg' " + Wide + "></a>",
     {"Открыть ссылку", "Сохранить объект как…", "Копировать адрес ссылки", "-", "Сохранить изображение как…",
      "Копировать изображение", "Копировать адрес изображения"}},
    {"Page", "<p>text</p>", {"Назад", "Вперед", "Стоп", "Обновить"}},
    {"TextBox", "<input " + Wide + " value='text'>",
     {"Вырезать", "Копировать", "Вставить", "Удалить", "-", "Выделить всё", "Вставить эмодзи"}},
};

class ContextMenuTest : public ProgramTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    server_.Add("/picture.svg", {"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                                 "<rect width='40' height='40' fill='teal'/></svg>",
                                 "image/svg+xml"});
    server_.AddHtml("/next", "Next", "<p>next</p>");
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
  }
  // A real right click in the middle of the page; the menu it opens.
  GtkWidget* RightClick() {
    GtkWidget* view = WidgetOf(Main().WebBrowser);
    int x = 0, y = 0, left = 0, top = 0;
    gtk_widget_translate_coordinates(view, gtk_widget_get_toplevel(view), gtk_widget_get_allocated_width(view) / 2,
                                     gtk_widget_get_allocated_height(view) / 2, &x, &y);
    gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(view)), &left, &top);
    if (!Xdotool({"mousemove", std::to_string(left + x), std::to_string(top + y), "sleep", "0.2", "click", "3"}))
      return nullptr;
    GtkWidget* menu = nullptr;
    WaitFor([&] {
      GtkWindow* window = testing_support::Toplevel(
          {.window_type = GTK_WINDOW_POPUP,
           .also = [](GtkWindow* w) { return GTK_IS_MENU(gtk_bin_get_child(GTK_BIN(w))); }});
      menu = window ? gtk_bin_get_child(GTK_BIN(window)) : nullptr;
      return menu != nullptr;
    });
    return menu;
  }
  static std::vector<std::string> Items(GtkWidget* menu) {
    std::vector<std::string> items;
    GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
    for (GList* c = children; c; c = c->next) {
      if (!gtk_widget_get_visible(GTK_WIDGET(c->data))) continue;
      if (GTK_IS_SEPARATOR_MENU_ITEM(c->data))
        items.push_back("-");
      else if (GTK_IS_MENU_ITEM(c->data))
        items.push_back(gtk_menu_item_get_label(GTK_MENU_ITEM(c->data)) ?: "");
    }
    g_list_free(children);
    return items;
  }
};

TEST_P(ContextMenuTest, ShowsOnlyItemsThatWorkHereWithRussianLabels) {
  const MenuCase& c = GetParam();
  server_.AddHtml("/page", "Page", c.body);
  LoadAndWait(server_.Url("/page"));
  GtkWidget* menu = RightClick();
  ASSERT_NE(menu, nullptr) << "no context menu";
  std::vector<std::string> items = Items(menu);
  std::string shown;
  for (const std::string& item : items) shown += "[" + item + "]";
  EXPECT_EQ(items, c.items) << shown;
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(menu); }));
}

INSTANTIATE_TEST_SUITE_P(Targets, ContextMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// «Открыть ссылку» opens the link in this window, the one window there is.
TEST_F(ContextMenuTest, OpenLinkLoadsTheLinkHere) {
  server_.AddHtml("/page", "Page", "<a href='/next' " + Wide + ">link</a>");
  LoadAndWait(server_.Url("/page"));
  ASSERT_NE(RightClick(), nullptr) << "no context menu";
  ASSERT_TRUE(Xdotool({"key", "Down", "Return"}));
  EXPECT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Next" && !Busy(Main().WebBrowser); }))
      << WideToUtf8(Main().WebBrowser.LocationName());
  EXPECT_EQ(server_.RequestCount("/next"), 1);
}

}  // namespace
