// The page's context menu, opened with a real right click: Russian labels
// whatever the locale, and nothing that opens a second window or the
// engine's developer tools.
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/ContextMenu.h"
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
  // Also becomes the last part of the test's name, so it must be unique and hold only letters and
  // digits.
  const char* name;
  std::string body;
  std::vector<std::string> items;  // "-" for a separator
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// MenuCase. It keeps parameter listings down to the name.
void PrintTo(const MenuCase& c, std::ostream* out) { *out << c.name; }

// The entries are built from Wide when the program starts, so Wide must stay defined above them.
// The linked image expects the link's three items, a separator and the image's three, seven in
// all.
const MenuCase kMenuCases[] = {
    {"Link", "<a href='/next' " + Wide + ">link</a>",
     {"Открыть ссылку", "Сохранить объект как…", "Копировать адрес ссылки"}},
    {"Image", "<img src='/picture.svg' " + Wide + ">",
     {"Сохранить изображение как…", "Копировать изображение", "Копировать адрес изображения"}},
    {"LinkedImage", "<a href='/next'><img src='/picture.svg' " + Wide + "></a>",
     {"Открыть ссылку", "Сохранить объект как…", "Копировать адрес ссылки", "-", "Сохранить изображение как…",
      "Копировать изображение", "Копировать адрес изображения"}},
    {"Page", "<p>text</p>", {"Назад", "Вперед", "Стоп", "Обновить", "-", "Кодировка"}},
    {"TextBox", "<input " + Wide + " value='text'>",
     {"Вырезать", "Копировать", "Вставить", "Удалить", "-", "Выделить всё", "Вставить эмодзи"}},
};

// The fixture serves both TEST_P and TEST_F tests. GetParam may be called only in the former, so
// SetUp does not use it.
class ContextMenuTest : public ProgramTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // The content type is given explicitly because an img element shows an SVG only when it is
    // served as one.
    server_.Add("/picture.svg", {"<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                                 "<rect width='40' height='40' fill='teal'/></svg>",
                                 "image/svg+xml"});
    server_.AddHtml("/next", "Next", "<p>next</p>");
    WriteRemarkFile("remark\r\n");
    StartProgramAndSettle();
  }
  GtkWidget* RightClick() { return testing_support::RightClick(Main().WebBrowser); }
  static std::vector<std::string> Items(GtkWidget* menu) { return testing_support::MenuItems(menu); }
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
  // The lists must match in full and in order, so an extra item fails the test as surely as a
  // missing one.
  EXPECT_EQ(items, c.items) << shown;
  // The menu is closed again, and seen to be closed, before the fixture is torn down.
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(menu); }));
}

// The generator names the tests by their case, so the first one ends in "/Link" instead of "/0".
INSTANTIATE_TEST_SUITE_P(Targets, ContextMenuTest, ::testing::ValuesIn(kMenuCases),
                         [](const auto& info) { return std::string(info.param.name); });

// «Открыть ссылку» opens the link in this window, the one window there is.
TEST_F(ContextMenuTest, OpenLinkLoadsTheLinkHere) {
  server_.AddHtml("/page", "Page", "<a href='/next' " + Wide + ">link</a>");
  LoadAndWait(server_.Url("/page"));
  ASSERT_NE(RightClick(), nullptr) << "no context menu";
  // Down selects the first item, which the Link case above expects to be «Открыть ссылку», and
  // Return activates it. If the order of the menu changes, these keys must change too.
  ASSERT_TRUE(Xdotool({"key", "Down", "Return"}));
  EXPECT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Next" && !Busy(Main().WebBrowser); }))
      << WideToUtf8(Main().WebBrowser.LocationName());
  EXPECT_EQ(server_.RequestCount("/next"), 1);
}

}  // namespace
