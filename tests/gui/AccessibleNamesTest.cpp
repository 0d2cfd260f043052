// What a screen reader finds in the main window: every control named as a
// person sees it or would call it, in Russian, through the toolkit's
// accessibility tree, with the status line and the page area named after
// what they show now.
#include <gtk/gtk.h>

#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "platform/text.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

struct Node {
  AtkRole role;
  std::string name;
  std::string description;
};

void Collect(AtkObject* object, std::vector<Node>& nodes, int depth = 0) {
  const char* name = atk_object_get_name(object);
  const char* description = atk_object_get_description(object);
  nodes.push_back({atk_object_get_role(object), name ? name : "", description ? description : ""});
  if (depth > 30) return;
  for (int i = 0; i < atk_object_get_n_accessible_children(object); ++i) {
    if (AtkObject* child = atk_object_ref_accessible_child(object, i)) {
      Collect(child, nodes, depth + 1);
      g_object_unref(child);
    }
  }
}

// The tree under the window that holds the control, as a reader walks it.
std::vector<Node> TreeOf(const Control& control) {
  std::vector<Node> nodes;
  Collect(gtk_widget_get_accessible(gtk_widget_get_toplevel(WidgetOf(control))), nodes);
  return nodes;
}

int Count(const std::vector<Node>& nodes, AtkRole role, const std::string& name) {
  int count = 0;
  for (const Node& node : nodes) count += node.role == role && node.name == name;
  return count;
}

std::string Names(const std::vector<Node>& nodes) {
  std::string all;
  for (const Node& node : nodes)
    all += std::string(atk_role_get_name(node.role)) + " '" + node.name + "'\n";
  return all;
}

std::string NameOf(const Control& control) {
  const char* name = atk_object_get_name(gtk_widget_get_accessible(WidgetOf(control)));
  return name ? name : "";
}

class AccessibleNamesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
    server_.AddHtml("/titled", "Отчёт за квартал", "<p>текст</p>");
    server_.Add("/untitled", {.body = "<p>без заголовка</p>"});
  }
};

TEST_F(AccessibleNamesTest, MainWindowControlsCarryTheirVisibleRussianNames) {
  StartProgramAndSettle();
  std::vector<Node> tree = TreeOf(Main().ComboBox);
  struct Expected {
    AtkRole role;
    const char* name;
  };
  const Expected expected[] = {
      {ATK_ROLE_COMBO_BOX, "Адрес"},
      // The keyboard focus sits in the edit field: it carries the name too.
      {ATK_ROLE_TEXT, "Адрес"},
      {ATK_ROLE_PUSH_BUTTON, "Открыть список"},
      {ATK_ROLE_ANIMATION, "Индикатор загрузки"},
      {ATK_ROLE_PUSH_BUTTON, "Старт!"},
      {ATK_ROLE_PUSH_BUTTON, "Назад"},
      {ATK_ROLE_PUSH_BUTTON, "Вперед"},
      {ATK_ROLE_PUSH_BUTTON, "Стоп"},
      {ATK_ROLE_PUSH_BUTTON, "Обновить"},
      {ATK_ROLE_PUSH_BUTTON, "Домой"},
      {ATK_ROLE_PUSH_BUTTON, "Открыть"},
      {ATK_ROLE_MENU, "Файл"},
      {ATK_ROLE_MENU_ITEM, "Новое окно"},
      {ATK_ROLE_MENU_ITEM, "Реплика дня..."},
      {ATK_ROLE_STATUSBAR, "Выполнено"},
  };
  for (const Expected& row : expected)
    EXPECT_EQ(Count(tree, row.role, row.name), 1) << atk_role_get_name(row.role) << " '" << row.name << "' in\n"
                                                  << Names(tree);
}

// The program's own names stay for the code; no reader says "GoButton".
TEST_F(AccessibleNamesTest, NoWindowSpeaksTheCodesNames) {
  StartProgramAndSettle();
  const std::set<std::string> internal = {
      "WebMain", "Panel1",  "Animate1",   "ComboBox",     "GoButton", "BackButton", "DirButton",
      "StopButton", "ReloadButton", "HomeButton", "OpenButton", "WebBrowser", "StatusBar", "AboutBox",
      "Image1",  "Bevel1",  "BitBtn1",    "HelpMemo",     "RepMemo",  "RepBox",     "HelpBox", "ComboBoxEdit"};
  const Control* windows[] = {&Main().ComboBox, &AboutBox->BitBtn1, &RepBox->RepMemo, &HelpBox->HelpMemo};
  for (const Control* control : windows) {
    for (const Node& node : TreeOf(*control)) EXPECT_FALSE(internal.contains(node.name)) << node.name;
  }
  EXPECT_EQ(NameOf(AboutBox->Image1), "Значок программы");
  EXPECT_EQ(NameOf(HelpBox->HelpMemo), "Текст справки");
  EXPECT_EQ(NameOf(RepBox->RepMemo), "Реплика");
}

// The status line's name is its current text, whatever it changes to, and
// its description says what it is.
TEST_F(AccessibleNamesTest, StatusLineNameFollowsItsText) {
  StartProgramAndSettle();
  AtkObject* line = gtk_widget_get_accessible(WidgetOf(Main().StatusBar));
  EXPECT_EQ(atk_object_get_role(line), ATK_ROLE_STATUSBAR);
  EXPECT_STREQ(atk_object_get_description(line), "Строка состояния");
  LoadAndWait(server_.Url("/titled"));
  EXPECT_EQ(NameOf(Main().StatusBar), StatusText());
  Main().StatusBar.SetSimpleText("Соединение..."_a);
  EXPECT_EQ(NameOf(Main().StatusBar), "Соединение...");
  // Inside it, the text reads as a label of the same words, as a reader
  // walking the line finds it.
  std::vector<Node> inside;
  Collect(line, inside);
  EXPECT_EQ(Count(inside, ATK_ROLE_LABEL, "Соединение..."), 1) << Names(inside);
  Main().StatusBar.SetSimpleText("Выполнено"_a);
  inside.clear();
  Collect(line, inside);
  EXPECT_EQ(Count(inside, ATK_ROLE_LABEL, "Выполнено"), 1) << Names(inside);
}

// The page area is called after the page's title, «Страница» without one.
TEST_F(AccessibleNamesTest, PageAreaIsNamedAfterThePageTitle) {
  StartProgramAndSettle();
  AtkObject* page = gtk_widget_get_accessible(WidgetOf(Main().WebBrowser));
  EXPECT_STREQ(atk_object_get_description(page), "Содержимое страницы");
  LoadAndWait(server_.Url("/titled"));
  ASSERT_TRUE(WaitFor([&] { return NameOf(Main().WebBrowser) == "Отчёт за квартал"; })) << NameOf(Main().WebBrowser);
  LoadAndWait(server_.Url("/untitled"));
  ASSERT_TRUE(WaitFor([&] { return NameOf(Main().WebBrowser) == "Страница"; })) << NameOf(Main().WebBrowser);
}


// A reader is told of the status line's name each time it changes, and only
// then: the same text given again is no change, and is not spoken again.
TEST_F(AccessibleNamesTest, TheSameStatusTextAgainIsNotAnnouncedAgain) {
  StartProgramAndSettle();
  AtkObject* line = gtk_widget_get_accessible(WidgetOf(Main().StatusBar));
  // What the toolkit's bridge hands on to the desktop's accessibility bus.
  std::vector<std::string> announced;
  gulong listener = g_signal_connect(line, "property-change", G_CALLBACK(+[](AtkObject* self, AtkPropertyValues* values,
                                                                            std::vector<std::string>* heard) {
    if (g_strcmp0(values->property_name, "accessible-name") == 0) heard->push_back(atk_object_get_name(self));
  }), &announced);
  const std::string long_text = "Соединение с http://127.0.0.1/" + std::string(3000, 'a') + "...";
  struct Step {
    std::string text;
    std::vector<std::string> heard;  // all the names announced so far
  };
  const Step steps[] = {
      {"Соединение...", {"Соединение..."}},
      {"Соединение...", {"Соединение..."}},
      {"Выполнено", {"Соединение...", "Выполнено"}},
      {"Выполнено", {"Соединение...", "Выполнено"}},
      {long_text, {"Соединение...", "Выполнено", DisplayPrefix(long_text)}},
      {long_text, {"Соединение...", "Выполнено", DisplayPrefix(long_text)}},
  };
  for (const Step& step : steps) {
    Main().SetStatusText(Utf8ToAnsi(step.text));
    ProcessMessages();
    std::string heard;
    for (const std::string& name : announced) heard += "«" + name.substr(0, 40) + "» ";
    EXPECT_EQ(announced, step.heard) << "after «" << step.text.substr(0, 40) << "» a reader heard " << heard;
  }
  g_signal_handler_disconnect(line, listener);
}

}  // namespace
