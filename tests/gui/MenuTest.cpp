// The main menu: its tree, captions and accelerators, the pictures on the
// sub-menu items, and which handler each item runs (by what the handler
// visibly does).
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "Settings.h"
#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/application.h"
#include "platform/shell.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

// A menu choice as the toolkit delivers it.
void Choose(const MenuItem& item) { gtk_menu_item_activate(GTK_MENU_ITEM(WidgetOf(item))); }

// The list from GTK belongs to the caller and is freed here, but the widgets in it do not: the
// result holds borrowed pointers, in the container's own order, which the tests compare by index.
std::vector<GtkWidget*> ChildrenOf(GtkWidget* shell) {
  std::vector<GtkWidget*> widgets;
  GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
  for (GList* c = children; c; c = c->next) widgets.push_back(GTK_WIDGET(c->data));
  g_list_free(children);
  return widgets;
}

// The item's label and picture, as the toolkit shows them.
GtkWidget* FindChild(GtkWidget* widget, GType type) {
  // The search does not enter a menu shell, so that for a top-level item it cannot come back with
  // a label or picture out of the item's sub-menu.
  return testing_support::FirstWidgetUnder(widget, testing_support::OfType(type),
                                           {.enter = [](GtkWidget* w) { return !GTK_IS_MENU_SHELL(w); }});
}

// The key that the caption's "&" marks, as the toolkit matches it.
guint AcceleratorKey(const AnsiString& caption) {
  std::size_t amp = caption.find('&');
  // A caption without "&", or with "&" as its last character, marks no key. GTK reports that same
  // VoidSymbol for a label without a mnemonic, so the two can be compared directly.
  if (amp == AnsiString::npos || amp + 1 >= caption.size()) return GDK_KEY_VoidSymbol;
  WideString letter = AnsiToWide(caption.substr(amp + 1, 1));
  // GTK keeps a label's mnemonic in lower case, so the expected key is lowered too: "&Файл" gives
  // "Ф" and then the key of "ф", while "П&ереход" gives "е" at once.
  return gdk_keyval_to_lower(gdk_unicode_to_keyval(letter[0]));
}

// What one item is expected to be. The caption keeps its "&", a caption of "-" stands for a
// separator, and the picture is an index into the main window's ImageList, where 0 is a real
// picture (Start1 has it).
struct Entry {
  const MenuItem* item;
  AnsiString caption;
  int image;  // -1: none
};

// SetUp leaves the program unstarted. Each test starts it itself, after the remark file is in
// place, and only then uses Tree and ExpectEntry, which reach the items through Main().
class MenuTest : public ProgramTest {
 protected:
  // A remark list, so that start-up shows no box of its own.
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }

  // Top-level items and their sub-menus, in the designed order.
  std::vector<std::pair<Entry, std::vector<Entry>>> Tree() const {
    // The entries point at the main window's own items. Their order matters, as the test compares
    // by position, and the sub-menu items between them use each picture from 0 to 12 exactly once.
    TWebMain& m = Main();
    return {
        {{&m.File1, "&Файл"_a, -1},
         {{&m.New1, "&Новое окно"_a, 11},
          {&m.Open1, "&Открыть..."_a, 12},
          {&m.N1, "-", -1},
          {&m.Exit1, "&Выход"_a, 10}}},
        {{&m.Go1, "П&ереход"_a, -1},
         {{&m.Home1, "&Домашняя страница"_a, 3},
          {&m.N4, "-", -1},
          {&m.Back1, "&Назад"_a, 5},
          {&m.Dir1, "&Вперед"_a, 6},
          {&m.N6, "-", -1},
          {&m.Start1, "&Старт!"_a, 0},
          {&m.Stop1, "С&топ"_a, 1},
          {&m.Reload1, "&Обновить"_a, 2}}},
        {{&m.Help1, "&Помощь"_a, -1},
         {{&m.Contents1, "&Содержание"_a, 9},
          {&m.Auto1, "&Авторская поддержка..."_a, 7},
          {&m.N2, "&Реплика дня..."_a, 4},
          {&m.N3, "-", -1},
          {&m.About1, "&О программе..."_a, 8}}},
    };
  }

  // Checks one item against its entry, both as a widget and as a picture from the list. A failed
  // ASSERT leaves only this function, so the caller goes on to the next item.
  void ExpectEntry(const Entry& entry) {
    const MenuItem& item = *entry.item;
    SCOPED_TRACE(item.Name());
    bool separator = entry.caption == "-";
    EXPECT_EQ(GTK_IS_SEPARATOR_MENU_ITEM(WidgetOf(item)), separator);
    GtkWidget* image = FindChild(WidgetOf(item), GTK_TYPE_IMAGE);
    // An image widget may exist and still show nothing, so it counts only when it is visible and
    // holds a pixbuf.
    bool image_shown = image && gtk_widget_get_visible(image) &&
                       gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_PIXBUF;
    EXPECT_EQ(image_shown, entry.image >= 0);
    // A separator has no caption label, so the checks below would fail on it.
    if (separator) return;

    GtkWidget* label = FindChild(WidgetOf(item), GTK_TYPE_ACCEL_LABEL);
    ASSERT_NE(label, nullptr);
    // GTK returns the text without its mnemonic mark, so the first "&" is taken out of the
    // expected caption: "П&ереход" becomes "Переход". Every entry that gets this far must have an
    // "&", since erasing at npos throws.
    EXPECT_EQ(Utf8ToAnsi(gtk_label_get_text(GTK_LABEL(label))), [&] {
      AnsiString shown = entry.caption;
      shown.erase(shown.find('&'), 1);
      return shown;
    }());
    EXPECT_EQ(gtk_label_get_mnemonic_keyval(GTK_LABEL(label)), AcceleratorKey(entry.caption));
    guint key = 0;
    GdkModifierType modifiers{};
    gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
    EXPECT_EQ(key, 0u) << "no item has a shortcut key";

    if (entry.image >= 0) {
      ASSERT_NE(image, nullptr);
      // Compares pointers, not pixels: the item must show the very pixbuf that the list holds, and
      // an equal copy would fail.
      EXPECT_EQ(gtk_image_get_pixbuf(GTK_IMAGE(image)), PixbufOf(Main().ImageList, entry.image))
          << "not image " << entry.image;
    } else {
      EXPECT_TRUE(image == nullptr || !gtk_widget_get_visible(image)) << "an image on a top-level item";
    }
  }
};

TEST_F(MenuTest, TreeCaptionsSeparatorsAndImagesAreAsDesigned) {
  StartProgramAndSettle();
  // Thirteen pictures of 16 x 16 pixels.
  for (int index = 0; index < 13; ++index) {
    GdkPixbuf* picture = PixbufOf(Main().ImageList, index);
    ASSERT_NE(picture, nullptr) << "picture " << index;
    EXPECT_EQ(gdk_pixbuf_get_width(picture), 16) << "picture " << index;
    EXPECT_EQ(gdk_pixbuf_get_height(picture), 16) << "picture " << index;
  }
  // The pictures are numbered 0 to 12, so index 13 is the first past the end; null there shows
  // that the list holds no more than thirteen.
  EXPECT_EQ(PixbufOf(Main().ImageList, 13), nullptr);

  auto tree = Tree();
  // The tree is compared twice, as the program's MenuItem objects and as the widgets GTK holds, so
  // that the two cannot differ in order. The size checks come first because the loops index both
  // by the expected tree's positions.
  ASSERT_EQ(Main().MainMenu.Items().size(), tree.size());
  std::vector<GtkWidget*> bar = ChildrenOf(WidgetOf(Main().MainMenu));
  ASSERT_EQ(bar.size(), tree.size());
  for (std::size_t i = 0; i < tree.size(); ++i) {
    const auto& [top, subs] = tree[i];
    EXPECT_EQ(Main().MainMenu.Items()[i], top.item);
    EXPECT_EQ(bar[i], WidgetOf(*top.item)) << top.item->Name();
    ExpectEntry(top);

    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(WidgetOf(*top.item)));
    ASSERT_NE(submenu, nullptr) << top.item->Name();
    std::vector<GtkWidget*> shown = ChildrenOf(submenu);
    ASSERT_EQ(shown.size(), subs.size()) << top.item->Name();
    ASSERT_EQ(top.item->Items().size(), subs.size()) << top.item->Name();
    for (std::size_t j = 0; j < subs.size(); ++j) {
      EXPECT_EQ(top.item->Items()[j], subs[j].item);
      EXPECT_EQ(shown[j], WidgetOf(*subs[j].item)) << subs[j].item->Name();
      // The menu is two levels deep: no sub-menu item has items of its own.
      EXPECT_TRUE(subs[j].item->Items().empty()) << subs[j].item->Name();
      ExpectEntry(subs[j]);
    }
  }
}

TEST_F(MenuTest, OpenedSubMenuDrawsItsPictures) {
  StartProgramAndSettle();
  GtkMenuShell* bar = GTK_MENU_SHELL(WidgetOf(Main().MainMenu));
  for (const MenuItem* top : Main().MainMenu.Items()) {
    SCOPED_TRACE(top->Name());
    gtk_menu_shell_select_item(bar, WidgetOf(*top));
    gtk_menu_item_activate(GTK_MENU_ITEM(WidgetOf(*top)));
    GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(WidgetOf(*top)));
    // The sub-menu is mapped only as the message loop runs. Mapping and sizes mean nothing before
    // that, so the test waits here and gives up on failure.
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(submenu); }, std::chrono::seconds(5)))
        << "the sub-menu did not open";
    for (const MenuItem* item : top->Items()) {
      GtkWidget* image = FindChild(WidgetOf(*item), GTK_TYPE_IMAGE);
      // Being visible is not enough here: the picture must be on the screen at its full 16 x 16. A
      // separator has no image, so the result is false for it, as the next line expects.
      bool drawn = image && gtk_widget_get_mapped(image) && gtk_widget_get_allocated_width(image) == 16 &&
                   gtk_widget_get_allocated_height(image) == 16;
      EXPECT_EQ(drawn, !item->IsSeparator()) << item->Name();
      if (item->IsSeparator()) continue;
      // The picture opens the row: no blank column before it.
      GtkAllocation row, picture;
      gtk_widget_get_allocation(WidgetOf(*item), &row);
      gtk_widget_get_allocation(image, &picture);
      // Both positions are measured from the same origin, so the difference is the picture's
      // distance from the row's left edge: a row at 5 with its picture at 9 gives 4 and passes.
      EXPECT_LE(picture.x - row.x, 6) << item->Name();
      // The caption of an item that is not selected is dark on the light
      // menu, whatever the selected top-level item above it looks like.
      GtkWidget* label = FindChild(WidgetOf(*item), GTK_TYPE_ACCEL_LABEL);
      ASSERT_NE(label, nullptr);
      GdkRGBA colour;
      gtk_style_context_get_color(gtk_widget_get_style_context(label), gtk_widget_get_state_flags(label), &colour);
      // Each component runs from 0 to 1, so the sum runs from 0 for black to 3 for white. Below
      // 0.9 means an average below 0.3: a grey of 0.2 gives 0.6 and passes.
      EXPECT_LT(colour.red + colour.green + colour.blue, 0.9)
          << item->Name() << "'s caption is drawn in " << colour.red << ", " << colour.green << ", " << colour.blue;
    }
    // The selected item shows its caption light on the dark highlight.
    const MenuItem* first = top->Items().front();
    // Selected only after the loop above, which needs every item unselected. The colour is then
    // read again for the label's new state, and a sum above 2.1 means an average above 0.7.
    gtk_menu_shell_select_item(GTK_MENU_SHELL(submenu), WidgetOf(*first));
    GtkWidget* label = FindChild(WidgetOf(*first), GTK_TYPE_ACCEL_LABEL);
    GdkRGBA colour;
    gtk_style_context_get_color(gtk_widget_get_style_context(label), gtk_widget_get_state_flags(label), &colour);
    EXPECT_GT(colour.red + colour.green + colour.blue, 2.1) << first->Name() << " selected";
    // The sub-menu must be gone before the next top-level item is opened, so that each one starts
    // from a closed menu bar.
    gtk_menu_shell_deactivate(bar);
    ASSERT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(submenu); }, std::chrono::seconds(5)));
  }
}

// Declared ahead because Binding's functions take the fixture, while the fixture in turn is
// parameterized by Binding.
class MenuBindingTest;

// Each row chooses one item and checks what its handler visibly does.
struct Binding {
  // Also becomes the test's name, so it must be unique and made of letters, digits and
  // underscores.
  const char* name;
  // May be empty. It runs once the program has started and before the item is chosen.
  std::function<void(MenuBindingTest&)> prepare;
  // A function rather than a pointer, because the table is built before the main window exists.
  std::function<const MenuItem&(TWebMain&)> item;
  std::function<void(MenuBindingTest&)> check;
};

// The using declarations and Load make the fixture's members public, since the lambdas in the
// table are not members and could not reach protected ones.
class MenuBindingTest : public MenuTest, public ::testing::WithParamInterface<Binding> {
 public:
  using MenuTest::boxes_;
  using MenuTest::Main;
  using MenuTest::open_dialog_;
  using MenuTest::server_;
  using MenuTest::shell_;
  using MenuTest::StatusText;
  using MenuTest::WaitFor;
  void Load(const std::string& address) { LoadAndWait(address); }
};

// GoogleTest finds this by argument lookup and prints the row's name in place of the struct's
// bytes.
void PrintTo(const Binding& row, std::ostream* out) { *out << row.name; }

TEST_P(MenuBindingTest, ChoosingTheItemRunsItsHandler) {
  const Binding& row = GetParam();
  StartProgramAndSettle();
  if (row.prepare) row.prepare(*this);
  Choose(row.item(Main()));
  row.check(*this);
  // For Exit1 the left side is false and nothing is asked here, as its own check expects the
  // program to end. For the other rows this requires that the program is still running.
  EXPECT_FALSE(row.name != std::string("Exit1") && App().Terminated());
}

// Leaves the modal run that the item started once its window is up.
void CloseWhenModal(std::function<Form*()> window_of, bool& was_modal) {
  // Must be called before the item is chosen: a modal command does not return until its window
  // closes, so only a task already posted can close it from inside the modal loop. The flag is
  // held by reference and must outlive the task.
  Post(
      [window_of, &was_modal] {
        Form* window = window_of();
        if (window->Visible() && window->Modal()) {
          // Recorded before Close, which ends the modal run. If the window is not up modally, the
          // flag stays false and the row's check fails.
          was_modal = App().ModalDepth() > 0;
          window->Close();
        }
      },
      std::chrono::milliseconds(100));
}

// Shared by the prepare and check steps of one row each. Those lambdas capture no locals, so what
// they share has to live out here.
bool about_modal = false, remark_modal = false;
std::vector<std::string> navigated;

const Binding Bindings[] = {
    {"New1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.New1; },
     [](MenuBindingTest& b) {
       auto& shell = b.shell_;
       ASSERT_EQ(shell.requests.size(), 1u);
       EXPECT_EQ(shell.requests[0].file, Utf8ToAnsi(OwnExecutablePath()));
       EXPECT_EQ(shell.requests[0].operation, "open");
     }},
    {"Open1", [](MenuBindingTest& b) { b.open_dialog_.answer.reset(); },
     [](TWebMain& m) -> const MenuItem& { return m.Open1; },
     [](MenuBindingTest& b) { EXPECT_EQ(b.open_dialog_.shown, 1); }},
    {"Exit1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.Exit1; },
     [](MenuBindingTest&) { EXPECT_TRUE(App().Terminated()); }},
    {"Home1",
     [](MenuBindingTest& b) {
       // The program's own handler is copied and called on from the wrapper, so that it still sees
       // the navigation. It is captured by value because this local is gone once prepare returns.
       auto previous = b.Main().WebBrowser.OnBeforeNavigate;
       b.Main().WebBrowser.OnBeforeNavigate = [previous](Object& sender, const WideString& url) {
         navigated.push_back(WideToUtf8(url));
         previous(sender, url);
       };
     },
     [](TWebMain& m) -> const MenuItem& { return m.Home1; },
     [](MenuBindingTest& b) {
       // Read before the wait, which lets the load go on: this shows that the command itself
       // started the animation. Start1 and Reload1 are checked in the same order.
       EXPECT_TRUE(b.Main().Animate1.Playing());
       EXPECT_TRUE(b.WaitFor([&] { return !navigated.empty(); }));
       EXPECT_EQ(navigated, std::vector<std::string>{settings::HomePageAddress});
     }},
    {"Back1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.Back1; },
     [](MenuBindingTest& b) {
       auto& boxes = b.boxes_;
       ASSERT_EQ(boxes.shown.size(), 1u) << "no history: the command's own box";
       EXPECT_EQ(boxes.shown[0].text, "Оп-па-чки!"_a);
     }},
    {"Dir1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.Dir1; },
     [](MenuBindingTest& b) {
       auto& boxes = b.boxes_;
       ASSERT_EQ(boxes.shown.size(), 1u) << "no history: the command's own box";
       EXPECT_EQ(boxes.shown[0].text, "Оп-па-чки!"_a);
     }},
    {"Start1",
     [](MenuBindingTest& b) {
       b.server_.AddHtml("/start", "Started");
       b.Main().ComboBox.SetText(b.server_.Url("/start"));
     },
     [](TWebMain& m) -> const MenuItem& { return m.Start1; },
     [](MenuBindingTest& b) {
       EXPECT_TRUE(b.Main().Animate1.Playing());
       EXPECT_TRUE(b.WaitFor([&] { return b.Main().WebBrowser.LocationName() == u"Started"; }));
       EXPECT_EQ(b.server_.RequestCount("/start"), 1);
     }},
    {"Stop1", [](MenuBindingTest& b) { b.Main().StartAnimation(); },
     [](TWebMain& m) -> const MenuItem& { return m.Stop1; },
     [](MenuBindingTest& b) {
       // The animation was started in prepare, so finding it still here is the command's doing.
       EXPECT_FALSE(b.Main().Animate1.Playing());
       EXPECT_EQ(b.StatusText(), "Стоп");
     }},
    {"Reload1",
     [](MenuBindingTest& b) {
       b.server_.AddHtml("/page", "Page");
       b.Load(b.server_.Url("/page"));
     },
     [](TWebMain& m) -> const MenuItem& { return m.Reload1; },
     [](MenuBindingTest& b) {
       EXPECT_TRUE(b.Main().Animate1.Playing());
       // Prepare has already loaded the page once, so the reload makes the second request.
       EXPECT_TRUE(b.WaitFor([&] { return b.server_.RequestCount("/page") == 2; }));
     }},
    {"Contents1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.Contents1; },
     [](MenuBindingTest&) {
       EXPECT_TRUE(HelpBox->Visible()) << "shown, and the command returned at once";
       EXPECT_EQ(App().ModalDepth(), 0);
     }},
    {"Auto1", nullptr, [](TWebMain& m) -> const MenuItem& { return m.Auto1; },
     [](MenuBindingTest& b) {
       auto& shell = b.shell_;
       // Both requests are expected in this order, the sign-up page first and then the text file.
       ASSERT_EQ(shell.requests.size(), 2u);
       EXPECT_EQ(shell.requests[0].file, settings::SignUpPageAddress);
       EXPECT_EQ(shell.requests[1].file, "Registr.txt");
     }},
    {"N2", [](MenuBindingTest&) { CloseWhenModal([] { return static_cast<Form*>(RepBox); }, remark_modal); },
     [](TWebMain& m) -> const MenuItem& { return m.N2; },
     [](MenuBindingTest&) {
       // The choice returned only after the posted task had closed the dialog, so the flag is
       // final by now.
       EXPECT_TRUE(remark_modal) << "the remark dialog was not shown modally";
       EXPECT_FALSE(RepBox->Visible());
     }},
    {"About1", [](MenuBindingTest&) { CloseWhenModal([] { return static_cast<Form*>(AboutBox); }, about_modal); },
     [](TWebMain& m) -> const MenuItem& { return m.About1; },
     [](MenuBindingTest&) {
       EXPECT_TRUE(about_modal) << "the About box was not shown modally";
       EXPECT_FALSE(AboutBox->Visible());
     }},
};

INSTANTIATE_TEST_SUITE_P(Items, MenuBindingTest, ::testing::ValuesIn(Bindings),
                         [](const ::testing::TestParamInfo<Binding>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, TopLevelItemsOnlyOpenTheirSubMenus) {
  StartProgramAndSettle();
  int clicks = 0;
  for (MenuItem* top : {&Main().File1, &Main().Go1, &Main().Help1}) {
    // A counter takes the place of each handler, so a click that reached a top-level item would
    // show even if the item normally does nothing.
    top->OnClick = [&](Object&) { ++clicks; };
    Choose(*top);
  }
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(App().Terminated());
  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
