// The standard error box: what an error escaping a handler shows, from every
// kind of place the toolkit or the engine calls into the program, and that the
// program goes on afterwards.
#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "app/ErrorBox.h"
#include "app/StartUp.h"
#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/BrowserFaults.h"
#include "support/Desktop.h"
#include "support/Program.h"
#include "support/Windows.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

constexpr unsigned StopIconOkOnly = 0x10;

// A click as the toolkit delivers it: the button's "clicked" signal.
void ClickWidget(const Control& button) { gtk_button_clicked(GTK_BUTTON(WidgetOf(button))); }

// A menu choice as the toolkit delivers it: the item's "activate" signal.
void ActivateItem(const MenuItem& item) { gtk_menu_item_activate(GTK_MENU_ITEM(WidgetOf(item))); }

class ErrorBoxTest : public ProgramTest {
 protected:
  // A remark list, so that start-up shows no box of its own.
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }

  // The program goes on: the next click runs its handler as usual.
  void ExpectNextClickWorks() {
    Main().StatusBar.SetSimpleText("");
    ClickWidget(Main().StopButton);
    EXPECT_EQ(StatusText(), "Стоп") << "the next click did not run its handler";
    EXPECT_FALSE(App().Terminated());
  }

  void ExpectOneStandardBox(const AnsiString& text) {
    ASSERT_EQ(boxes_.shown.size(), 1u);
    const MessageBoxRequest& box = boxes_.shown[0];
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.caption, "Vantrel Intranet Trundel"_a);
    EXPECT_EQ(box.flags, StopIconOkOnly);
    EXPECT_EQ(box.modality, BoxModality::Application);
  }
};

TEST_F(ErrorBoxTest, ShowsTheMessageWithThePeriodRuleUnderTheApplicationTitle) {
  StartProgramAndSettle();
  struct Case {
    const char* ending;
    AnsiString message;
    AnsiString shown;
  };
  const Case cases[] = {
      {"a Latin letter", "Cannot open file", "Cannot open file."},
      {"a digit", "Error 42", "Error 42."},
      {"a question mark", "Why?", "Why?."},
      {"a colon", "Reason:", "Reason:."},
      {"a period", "Done.", "Done."},
      {"an exclamation mark", "Stop!", "Stop!"},
      {"a closing parenthesis", "List index out of bounds (3)", "List index out of bounds (3)"},
      {"a comma", "one, two,", "one, two,"},
      {"a space", "trailing ", "trailing "},
      {"nothing (empty)", "", ""},
      {"a Cyrillic letter", "Ошибка"_a, "Ошибка."_a},
      {"the last Cyrillic letter", "Конец связи: я"_a, "Конец связи: я."_a},
  };
  // One program takes them all: after each box it goes on as before.
  for (const Case& row : cases) {
    SCOPED_TRACE(std::string("a message ending in ") + row.ending);
    boxes_.shown.clear();
    Main().GoButton.OnClick = [&](Object&) { throw Exception(row.message); };
    ClickWidget(Main().GoButton);
    ExpectOneStandardBox(row.shown);
    ExpectNextClickWorks();
  }
}

TEST_F(ErrorBoxTest, FailingHandlerIsAbandonedAtTheFailingStepAndKeepsEarlierSteps) {
  StartProgramAndSettle();
  std::vector<int> steps;
  Main().GoButton.OnClick = [&](Object&) {
    steps.push_back(1);
    Main().ComboBox.SetText("first step"_a);
    throw Exception("Second step failed"_a);
    steps.push_back(2);
  };
  // A real click, through the X server and the toolkit.
  testing_support::ClickWithPointer(Main().GoButton);
  EXPECT_EQ(steps, std::vector<int>{1});
  EXPECT_EQ(Main().ComboBox.Text(), "first step") << "nothing is rolled back";
  ExpectOneStandardBox("Second step failed."_a);

  // A real command: Reload starts the animation, then the control's failing
  // refresh ends the handler; the animation it started keeps playing.
  testing_support::FailingBrowser faults;
  faults.Inject({.refresh = true});
  boxes_.shown.clear();
  ClickWidget(Main().ReloadButton);
  ExpectOneStandardBox("Unspecified error."_a);
  EXPECT_TRUE(Main().Animate1.Playing());
  EXPECT_EQ(App().ModalDepth(), 0);
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, SilentAbortShowsNothingAndEndsTheHandler) {
  StartProgramAndSettle();
  bool after_abort = false;
  Main().GoButton.OnClick = [&](Object&) {
    throw EAbort(""_a);
    after_abort = true;
  };
  ClickWidget(Main().GoButton);
  EXPECT_TRUE(boxes_.shown.empty());
  EXPECT_FALSE(after_abort);
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, ErrorFromAMenuItemIsShown) {
  StartProgramAndSettle();
  Main().Reload1.OnClick = [](Object&) { throw Exception("Menu failed"_a); };
  ActivateItem(Main().Reload1);
  ExpectOneStandardBox("Menu failed."_a);
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, ErrorFromAKeyPressIsShownAndTheKeyIsNotSwallowed) {
  StartProgramAndSettle();
  Main().ComboBox.OnKeyPress = [](Object&, char& key) {
    if (key == 'x') throw Exception("Key refused"_a);
    key = 0;
  };
  GtkWidget* entry = EntryOf(Main().ComboBox);
  gtk_widget_grab_focus(entry);
  // A key event handed to the entry as the toolkit dispatches it.
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(entry)));
  event->key.keyval = GDK_KEY_x;
  event->key.string = g_strdup("x");
  event->key.length = 1;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_widget_event(entry, event);
  gdk_event_free(event);
  ExpectOneStandardBox("Key refused."_a);
  EXPECT_EQ(Main().ComboBox.Text(), "x") << "a handler that failed before clearing the key lets it through";
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, ErrorFromABrowserEventIsShownAndTheLoadGoesOn) {
  server_.AddHtml("/page", "Loaded page", "<p>text</p>");
  StartProgramAndSettle();
  Main().WebBrowser.OnDownloadBegin = [](Object&) { throw Exception("Download refused"_a); };
  Main().StatusBar.SetSimpleText("");
  Main().WebBrowser.Navigate(Utf8ToWide(server_.Url("/page")));
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "Выполнено"; })) << "download-complete did not follow";
  ExpectOneStandardBox("Download refused."_a);
  EXPECT_TRUE(WaitFor([&] { return Main().WebBrowser.LocationName() == u"Loaded page"; }));
  ExpectNextClickWorks();
}

// A window whose create handler fails half-way.
class TFailingForm : public Form {
 public:
  TFailingForm() : Form("FailingForm") {
    SetCaption("Failing"_a);
    SetClientSize(200, 100);
    OnCreate = [this](Object&) {
      created_steps.push_back("seen by reference");
      if (Self == this) created_steps.push_back("reference set");
      throw Exception("Create handler failed"_a);
      created_steps.push_back("after the error");
    };
  }
  std::vector<std::string> created_steps;
  static TFailingForm* Self;
};
TFailingForm* TFailingForm::Self = nullptr;

TEST_F(ErrorBoxTest, ErrorFromACreateHandlerLeavesTheWindowExistingWithItsReferenceSet) {
  StartProgramAndSettle();
  App().CreateForm(TFailingForm::Self);
  ExpectOneStandardBox("Create handler failed."_a);
  ASSERT_NE(TFailingForm::Self, nullptr);
  EXPECT_EQ(App().Forms().back().get(), TFailingForm::Self);
  EXPECT_EQ(TFailingForm::Self->created_steps, (std::vector<std::string>{"seen by reference", "reference set"}));
  EXPECT_EQ(App().MainForm(), WebMain) << "only the first window becomes the main window";
  TFailingForm::Self->Show();
  EXPECT_TRUE(TFailingForm::Self->Visible());
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, ErrorFromTheMainWindowsShowHandlerIsShownAndTheWindowShown) {
  app::StartUp();
  Main().OnShow = [](Object&) { throw Exception("Show handler failed"_a); };
  App().ShowMainForm();
  ExpectOneStandardBox("Show handler failed."_a);
  EXPECT_TRUE(Main().Visible());
  ExpectNextClickWorks();
}

TEST_F(ErrorBoxTest, RealBoxIsAModalStopBoxOverTheProgramAndGivesTheInputBack) {
  StartProgramAndSettle();
  SetMessageBoxSeam(nullptr);  // the real box, this time
  struct Seen {
    bool found = false;
    std::string title, text;
    bool modal = false, transient_for_main = false, grabs_input = false, has_error_icon = false;
    int handler_runs_meanwhile = 0;
  } seen;
  int clicks = 0;
  Main().StopButton.OnClick = [&](Object&) { ++clicks; };
  Main().GoButton.OnClick = [](Object&) { throw Exception("Real box"_a); };

  // Looks at the box while it is up, tries the main window, then presses OK.
  std::function<void()> inspect = [&] {
    GtkWidget* box = GTK_WIDGET(testing_support::Toplevel(
        {.type = GTK_TYPE_MESSAGE_DIALOG, .shown = testing_support::Shown::Visible}));
    if (!box) {
      Post(inspect, std::chrono::milliseconds(20));
      return;
    }
    seen.found = true;
    seen.title = gtk_window_get_title(GTK_WINDOW(box));
    gchar* text = nullptr;
    g_object_get(box, "text", &text, nullptr);
    seen.text = text ? text : "";
    g_free(text);
    seen.modal = gtk_window_get_modal(GTK_WINDOW(box));
    seen.transient_for_main = gtk_window_get_transient_for(GTK_WINDOW(box)) == WindowOf(Main());
    seen.grabs_input = gtk_grab_get_current() == box;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkWidget* image = gtk_message_dialog_get_image(GTK_MESSAGE_DIALOG(box));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (image && GTK_IS_IMAGE(image) && gtk_image_get_storage_type(GTK_IMAGE(image)) == GTK_IMAGE_ICON_NAME) {
      const gchar* icon = nullptr;
      gtk_image_get_icon_name(GTK_IMAGE(image), &icon, nullptr);
      seen.has_error_icon = icon && std::string(icon) == "dialog-error" && gtk_widget_get_visible(image);
    }
    // A modal box takes the input: a real click on the main window's button
    // is held back.
    testing_support::ClickWithPointer(Main().StopButton);
    seen.handler_runs_meanwhile = clicks;
    gtk_button_clicked(GTK_BUTTON(gtk_dialog_get_widget_for_response(GTK_DIALOG(box), GTK_RESPONSE_OK)));
  };
  Post(inspect, std::chrono::milliseconds(20));
  ClickWidget(Main().GoButton);  // returns once OK is pressed

  ASSERT_TRUE(seen.found) << "no box was shown";
  EXPECT_EQ(seen.title, "Vantrel Intranet Trundel");
  EXPECT_EQ(seen.text, "Real box.");
  EXPECT_TRUE(seen.modal);
  EXPECT_TRUE(seen.transient_for_main);
  EXPECT_TRUE(seen.grabs_input);
  EXPECT_TRUE(seen.has_error_icon) << "GTK draws no stop icon unless it is given one";
  EXPECT_EQ(seen.handler_runs_meanwhile, 0) << "the main window took input while the box was up";
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(App().ModalDepth(), 0);

  // Afterwards the main window takes input again, by the same real click.
  testing_support::ClickWithPointer(Main().StopButton);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
