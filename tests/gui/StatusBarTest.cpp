// The status line: one simple text, replaced by each new text, left alone
// by the same text again.
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "browser/WebUnit.h"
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

  // The one text the line shows on the screen.
  std::string Shown() {
    std::vector<GtkLabel*> labels;
    CollectLabels(Main().StatusBar.Widget(), labels);
    EXPECT_EQ(labels.size(), 1u) << "one simple panel, no panel list";
    return labels.empty() ? "" : gtk_label_get_text(labels[0]);
  }
};

TEST_F(StatusBarTest, EachNewTextReplacesTheLineAndTheSameTextChangesNothing) {
  StartProgram();
  EXPECT_EQ(Shown(), "") << "empty at the start";
  EXPECT_EQ(Main().StatusBar.TextChanges(), 0);

  Main().SetStatusText("Соединение установлено..."_a);
  int changes = Main().StatusBar.TextChanges();
  EXPECT_EQ(Shown(), "Соединение установлено...");
  EXPECT_EQ(Main().StatusBar.SimpleText(), "Соединение установлено..."_a);

  Main().SetStatusText("Соединение установлено..."_a);
  EXPECT_EQ(Main().StatusBar.TextChanges(), changes) << "the same text again repainted the line";
  EXPECT_EQ(Shown(), "Соединение установлено...");

  Main().SetStatusText("Выполнено"_a);
  EXPECT_EQ(Main().StatusBar.TextChanges(), changes + 1);
  EXPECT_EQ(Shown(), "Выполнено") << "the new text replaces the old, nothing is appended";

  Main().SetStatusText("");
  EXPECT_EQ(Main().StatusBar.TextChanges(), changes + 2);
  EXPECT_EQ(Shown(), "");
}

}  // namespace
