// The status line: one simple text, replaced by each new text, left alone
// by the same text again.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/message_loop.h"
#include "platform/testing.h"
#include "platform/text.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

void CollectLabels(GtkWidget* widget, std::vector<GtkLabel*>& labels) {
  if (GTK_IS_LABEL(widget)) labels.push_back(GTK_LABEL(widget));
  if (!GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* c = children; c; c = c->next) CollectLabels(GTK_WIDGET(c->data), labels);
  g_list_free(children);
}

class StatusBarTest : public ProgramTest {
 protected:
  // A remark list, so that start-up shows no box of its own.
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }

  GtkLabel* Line() {
    std::vector<GtkLabel*> labels;
    CollectLabels(WidgetOf(Main().StatusBar), labels);
    return labels.empty() ? nullptr : labels[0];
  }

  // The one text the line shows on the screen.
  std::string Shown() {
    std::vector<GtkLabel*> labels;
    CollectLabels(WidgetOf(Main().StatusBar), labels);
    EXPECT_EQ(labels.size(), 1u) << "one simple panel, no panel list";
    return labels.empty() ? "" : gtk_label_get_text(labels[0]);
  }
};

TEST_F(StatusBarTest, EachNewTextReplacesTheLineAndTheSameTextChangesNothing) {
  StartProgram();
  EXPECT_EQ(Shown(), "") << "empty at the start";
  // Each text the toolkit's label is given, as it reports them: a label
  // given a text repaints, even the same one.
  int changes = 0;
  ASSERT_NE(Line(), nullptr);
  gulong counter = g_signal_connect(Line(), "notify::label", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer count) {
    ++*static_cast<int*>(count);
  }), &changes);

  Main().SetStatusText("Соединение установлено..."_a);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Shown(), "Соединение установлено...");
  EXPECT_EQ(Main().StatusBar.SimpleText(), "Соединение установлено..."_a);

  Main().SetStatusText("Соединение установлено..."_a);
  EXPECT_EQ(changes, 1) << "the same text again repainted the line";
  EXPECT_EQ(Shown(), "Соединение установлено...");

  Main().SetStatusText("Выполнено"_a);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(Shown(), "Выполнено") << "the new text replaces the old, nothing is appended";

  Main().SetStatusText("");
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(Shown(), "");
  g_signal_handler_disconnect(Line(), counter);
}

TEST_F(StatusBarTest, ATextFarLongerThanTheLineLeavesTheWindowAtItsSize) {
  StartProgramAndSettle();
  GtkLabel* line = Line();
  ASSERT_NE(line, nullptr);
  Bounds window = Main().ScreenBounds();
  Bounds client = Main().ClientBounds();
  Bounds bar = Main().StatusBar.ActualBounds();
  ASSERT_EQ(bar.left + bar.width, client.width) << "the line spans the window";

  // Once the line has been laid out again with the new text, a line that
  // asked for the text's whole width has already widened the window.
  int layouts = 0;
  gulong counter = g_signal_connect(line, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle*, gpointer count) {
                                      ++*static_cast<int*>(count);
                                    }),
                                    &layouts);
  std::string address = "http://127.0.0.1/" + std::string(3000 - 17, 'a');
  Main().SetStatusText(Utf8ToAnsi("Соединение с " + address + "..."));
  bool laid_out = WaitFor([&] { return layouts > 0; }, std::chrono::seconds(10));
  g_signal_handler_disconnect(line, counter);
  ASSERT_TRUE(laid_out) << "the line was never laid out again";
  ProcessMessages();

  // The line keeps the whole text; its label is given a bounded start of it,
  // which the ellipsis then cuts to the line's width.
  const std::string whole = "Соединение с " + address + "...";
  EXPECT_EQ(StatusText(), whole) << "the line keeps the whole text, only shows less";
  EXPECT_EQ(Shown(), DisplayPrefix(whole));
  EXPECT_EQ(Main().ScreenBounds().width, window.width);
  EXPECT_EQ(Main().ScreenBounds().height, window.height);
  EXPECT_EQ(gdk_window_get_width(gtk_widget_get_window(GTK_WIDGET(WindowOf(Main())))), window.width);
  EXPECT_EQ(Main().ClientBounds().width, client.width);
  Bounds now = Main().StatusBar.ActualBounds();
  EXPECT_TRUE(now == bar) << "the line moved to " << now.left << "," << now.top << " " << now.width << " x "
                          << now.height << " from " << bar.left << "," << bar.top << " " << bar.width << " x "
                          << bar.height;
  EXPECT_LE(gtk_widget_get_allocated_width(GTK_WIDGET(line)), bar.width);
}

}  // namespace
