// Run by tests/gui/LocaleTest.cpp under one user locale after another: the
// whole program in this process, and the toolkit's and the engine's own
// dialogs it shows (the open dialog, the print dialog, the script dialogs
// over the page), each read back for its visible texts and then answered.
// Prints "locale <category> <value>" lines for the caller to check.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/dialogs/open_dialog.h"
#include "platform/dialogs/print_dialog.h"
#include "platform/testing.h"
#include "support/Desktop.h"
#include "support/PageScript.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

// The texts a person sees in a window: mapped labels and buttons.
void CollectTexts(GtkWidget* widget, std::set<std::string>& texts) {
  auto mapped = [](GtkWidget* w) { return gtk_widget_get_mapped(w) != FALSE; };
  auto mapped_label = [](GtkWidget* w) { return GTK_IS_LABEL(w) && gtk_widget_get_mapped(w); };
  const testing_support::Walk shown_parts{.internal_children = true, .enter = mapped};
  for (GtkWidget* label : testing_support::WidgetsUnder(widget, mapped_label, shown_parts))
    if (const char* text = gtk_label_get_text(GTK_LABEL(label)); text && *text) texts.insert(text);
}

std::string Listed(const std::set<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += "  '" + text + "'\n";
  return all;
}

// The first mapped toplevel window of the type, or null.
GtkWidget* MappedWindowOfType(const char* type) {
  return GTK_WIDGET(testing_support::Toplevel(
      {.also = [type](GtkWindow* window) { return g_str_equal(G_OBJECT_TYPE_NAME(window), type) != FALSE; }},
      testing_support::Pick::Oldest));
}

// Reads a modal dialog of the type once it shows, then cancels it. Runs
// from the dialog's own nested loop.
struct DialogReader {
  const char* type;
  std::set<std::string> texts;
  bool read = false;
  guint timer = 0;

  explicit DialogReader(const char* dialog_type) : type(dialog_type) {
    timer = g_timeout_add(50, [](gpointer data) -> gboolean {
      auto* self = static_cast<DialogReader*>(data);
      GtkWidget* dialog = MappedWindowOfType(self->type);
      if (!dialog) return G_SOURCE_CONTINUE;
      CollectTexts(dialog, self->texts);
      self->read = true;
      self->timer = 0;
      gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      return G_SOURCE_REMOVE;
    }, this);
  }
  ~DialogReader() { g_clear_handle_id(&timer, g_source_remove); }
  DialogReader(const DialogReader&) = delete;
  DialogReader& operator=(const DialogReader&) = delete;
};

void ExpectRussian(const std::set<std::string>& texts, const std::vector<std::string>& russian,
                   const std::vector<std::string>& english) {
  for (const std::string& text : russian) EXPECT_TRUE(texts.contains(text)) << "no '" << text << "' in\n" << Listed(texts);
  for (const std::string& text : english) EXPECT_FALSE(texts.contains(text)) << "'" << text << "' in\n" << Listed(texts);
}

class RussianTextsProbe : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }
  // Starts a page the way a user does: its address typed and Start pressed.
  void Go(const std::string& path) {
    Main().ComboBox.SetText(Utf8ToAnsi(server_.Url(path)));
    Main().GoButton.Click();
  }
};

TEST_F(RussianTextsProbe, ReportsTheLocale) {
  StartProgram();
  const std::pair<int, const char*> categories[] = {
      {LC_MESSAGES, "LC_MESSAGES"}, {LC_NUMERIC, "LC_NUMERIC"}, {LC_TIME, "LC_TIME"}, {LC_COLLATE, "LC_COLLATE"}};
  for (auto [category, name] : categories) std::cout << "locale " << name << " " << std::setlocale(category, nullptr) << "\n";
  const char* language = std::getenv("LANGUAGE");
  std::cout << "locale LANGUAGE " << (language ? language : "") << "\n";
  EXPECT_STREQ(g_dgettext("gtk30", "_Cancel"), "_Отмена");
  // Numbers are written as before.
  char number[16];
  std::snprintf(number, sizeof number, "%.1f", 2.5);
  std::cout << "locale number " << number << "\n";
}

TEST_F(RussianTextsProbe, OpenDialogIsRussian) {
  StartProgramAndSettle();
  SetOpenDialogSeam(nullptr);
  DialogReader reader("GtkFileChooserDialog");
  Main().OpenButton.Click();
  ASSERT_TRUE(reader.read) << "the open dialog did not show";
  ExpectRussian(reader.texts, {"Открыть", "Отмена", "Другие места", "Имя", "Размер"},
                {"Open", "Cancel", "Other Locations", "Name", "Size", "Modified", "Recent", "Home"});
}

TEST_F(RussianTextsProbe, PrintDialogIsRussian) {
  StartProgramAndSettle();
  SetPrintDialogSeam(nullptr);
  // The page asks to print at the user's click in it: a typed address gives
  // a page no print dialog.
  server_.AddHtml("/print", "Печать",
                  "<button style='position:fixed;left:0;top:0;width:100%;height:100%' onclick='window.print()'>"
                  "страница</button>");
  DialogReader reader("GtkPrintUnixDialog");
  LoadAndWait(server_.Url("/print"));
  testing_support::ClickWithPointer(Main().WebBrowser);
  ASSERT_TRUE(WaitFor([&] { return reader.read; }, std::chrono::seconds(40))) << "the print dialog did not show";
  ExpectRussian(reader.texts, {"Печать", "Отмена", "Общие", "Параметры страницы"},
                {"Print", "Cancel", "General", "Page Setup", "Copies", "Range"});
}

// The engine's dialogs over the page, read and answered with their own
// buttons.
TEST_F(RussianTextsProbe, ScriptDialogsAreRussian) {
  StartProgramAndSettle();
  struct Row {
    const char* script;
    std::vector<std::string> russian, english;
  };
  const Row rows[] = {
      {"alert('Сообщение')", {"Закрыть", "Сообщение"}, {"Close"}},
      {"confirm('Вопрос?')", {"Отмена", "OK", "Вопрос?"}, {"Cancel"}},
      {"prompt('Ответ?', '')", {"Отмена", "OK", "Ответ?"}, {"Cancel"}},
  };
  int page = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.script);
    std::string path = "/dialog" + std::to_string(++page);
    server_.AddHtml(path, "Диалог", std::string("<script>") + row.script + "</script>");
    Go(path);
    GtkWidget* dialog = nullptr;
    auto find = [&] {
      dialog = nullptr;
      gtk_container_forall(
          GTK_CONTAINER(WidgetOf(Main().WebBrowser)),
          [](GtkWidget* child, gpointer data) {
            if (g_str_equal(G_OBJECT_TYPE_NAME(child), "WebKitScriptDialogImpl") && gtk_widget_get_mapped(child))
              *static_cast<GtkWidget**>(data) = child;
          },
          &dialog);
      return dialog != nullptr;
    };
    ASSERT_TRUE(WaitFor(find)) << "no dialog";
    // What the first frame of the dialog shows.
    RunFor(std::chrono::milliseconds(0));
    std::set<std::string> texts;
    CollectTexts(dialog, texts);
    ExpectRussian(texts, row.russian, row.english);
    // The user closes it with its first button.
    GtkWidget* button =
        testing_support::FirstWidgetUnder(dialog, testing_support::OfType(GTK_TYPE_BUTTON), {.internal_children = true});
    ASSERT_NE(button, nullptr);
    gtk_button_clicked(GTK_BUTTON(button));
    ASSERT_TRUE(WaitFor([&] { return !find(); })) << "the dialog stayed";
  }
}

// The engine's texts in a page: the form check's message, which the
// engine's own Russian catalogue leaves in English.
TEST_F(RussianTextsProbe, FormCheckIsRussian) {
  StartProgramAndSettle();
  server_.AddHtml("/form", "Форма", "<input id=field required>");
  LoadAndWait(server_.Url("/form"));
  EXPECT_EQ(testing_support::EvaluateInPage(Main().WebBrowser, "document.getElementById('field').validationMessage"),
            "Заполните это поле");
}

}  // namespace
