// A page's alert, confirm and prompt message in the engine's box over the
// page: wrapped within the box's width, the page's own line breaks kept,
// bounded in length, a scrolled area within the view, the box's buttons in
// sight, and no direction override or other invisible character of the
// page's left to turn the text around.
#include <gtk/gtk.h>

#include <algorithm>

#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;

namespace {

struct MessageCase {
  const char* name;
  std::string script;          // what the page runs
  std::string starts;          // how the message shown starts
  bool cut;                    // it ends in «…»
  int lines;                   // at least this many lines are shown
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

const MessageCase kMessageCases[] = {
    // One word of a megabyte: one line as wide as the text, cut by the box,
    // unless it breaks inside the word.
    {"MegabyteWord", "alert('x'.repeat(1000000) + ' конец')", "xxxxxxxxxx", true, 4},
    {"ManyWordsAndTheirLines",
     "alert('Первая строка: ' + 'слово '.repeat(300) + '\\nВторая строка\\n\\u202Eобратно\\u202C конец')",
     "Первая строка: слово", false, 4},
    {"Question", "confirm('Удалить запись?\\n' + 'ж'.repeat(3000))", "Удалить запись?\nжжж", false, 4},
    {"Prompt", "prompt('Ваше имя\\u2028(полностью)\\u200F', 'Анна')", "Ваше имя\n(полностью)", false, 2},
};

class ScriptDialogTest : public testing_support::ProgramTest, public ::testing::WithParamInterface<MessageCase> {
 protected:
  // The engine's box over the page, once on the screen.
  GtkWidget* Box() {
    GtkWidget* found = nullptr;
    gtk_container_forall(GTK_CONTAINER(WidgetOf(Main().WebBrowser)), [](GtkWidget* child, gpointer data) {
      if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl")) *static_cast<GtkWidget**>(data) = child;
    }, &found);
    return found && gtk_widget_get_mapped(found) ? found : nullptr;
  }
};

// Where a widget is in the view, as drawn.
GdkRectangle InView(GtkWidget* widget, GtkWidget* view) {
  GdkRectangle at{0, 0, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
  gtk_widget_translate_coordinates(widget, view, 0, 0, &at.x, &at.y);
  return at;
}

TEST_P(ScriptDialogTest, TheMessageWrapsWithinTheBoxAndKeepsItsLines) {
  const MessageCase& c = GetParam();
  server_.AddHtml("/page", "Страница", "<p>страница</p>");
  WriteRemarkFile("remark\r\n");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/page"));
  testing_support::EvaluateInPage(Main().WebBrowser, ("setTimeout(() => " + c.script + ", 10); 0").c_str());
  GtkWidget* box = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (box = Box()) != nullptr; })) << "no box over the page";
  GtkWidget* view = WidgetOf(Main().WebBrowser);
  GtkWidget* area = testing_support::FirstWidgetUnder(box, testing_support::OfType(GTK_TYPE_SCROLLED_WINDOW),
                                                      {.internal_children = true});
  ASSERT_TRUE(area) << "no message area in the box";
  GtkWidget* message = testing_support::FirstWidgetUnder(area, testing_support::OfType(GTK_TYPE_LABEL),
                                                         {.internal_children = true});
  ASSERT_TRUE(message) << "no message in the box";
  GtkWidget* button = testing_support::FirstWidgetUnder(box, testing_support::OfType(GTK_TYPE_BUTTON),
                                                        {.internal_children = true});
  ASSERT_TRUE(button);
  // Laid out: the message's area has its size.
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_allocated_height(area) > 1 && gtk_widget_get_mapped(area); }));
  ProcessMessages();

  const std::string text = gtk_label_get_text(GTK_LABEL(message));
  EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text.substr(0, 200);
  EXPECT_EQ(text.find("\u202E"), std::string::npos) << "a direction override is left";
  EXPECT_EQ(text.find("\u200F"), std::string::npos) << "a direction mark is left";
  // At most 5000 characters of the page's, and a chance to break in every
  // long run of them (U+200B, which shows nothing): Pango lays a word too
  // long for its line out again for every break it tries, and a word of
  // 5000 letters kept the window from answering for seconds.
  std::size_t characters = 0, run = 0, longest_run = 0;
  for (const char* p = text.c_str(); *p; p = g_utf8_next_char(p)) {
    gunichar ch = g_utf8_get_char(p);
    if (ch == 0x200B || ch == ' ' || ch == '\n') {
      run = 0;
      if (ch == 0x200B) continue;
    } else {
      longest_run = std::max(longest_run, ++run);
    }
    ++characters;
  }
  EXPECT_LE(characters, 5000u);
  EXPECT_LE(longest_run, 32u) << "a long run of letters with no chance to break";
  const std::string ending = "…";
  EXPECT_EQ(text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0,
            c.cut)
      << text.substr(text.size() > 100 ? text.size() - 100 : 0);
  // Within the width of its area: no line wider than the box.
  EXPECT_LE(gtk_widget_get_allocated_width(message), gtk_widget_get_allocated_width(area));
  PangoLayout* layout = gtk_label_get_layout(GTK_LABEL(message));
  EXPECT_GE(pango_layout_get_line_count(layout), c.lines) << "the message is not wrapped";
  // The area and the buttons inside the view.
  GdkRectangle page{0, 0, gtk_widget_get_allocated_width(view), gtk_widget_get_allocated_height(view)};
  for (GtkWidget* part : {area, button}) {
    GdkRectangle at = InView(part, view);
    EXPECT_TRUE(at.y >= 0 && at.y + at.height <= page.height && at.x >= 0 && at.x + at.width <= page.width)
        << G_OBJECT_TYPE_NAME(part) << " at " << at.x << "," << at.y << " " << at.width << "x" << at.height
        << " in a view of " << page.width << "x" << page.height;
  }
  gtk_button_clicked(GTK_BUTTON(button));
}

INSTANTIATE_TEST_SUITE_P(Messages, ScriptDialogTest, ::testing::ValuesIn(kMessageCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
