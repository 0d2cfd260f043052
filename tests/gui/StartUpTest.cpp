// Start-up: the window set, its order, the title and the ways the program ends.
#include <gtk/gtk.h>

#include "app/RandomGenerator.h"
#include "app/StartUp.h"
#include "browser/WebUnit.h"
#include "dialogs/AboutUnit.h"
#include "dialogs/HelpUnit.h"
#include "dialogs/RepUnit.h"
#include "platform/application.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;
using testing_support::WebProcesses;

using StartUpTest = ProgramTest;

TEST_F(StartUpTest, CreatesTheFourWindowsHiddenInOrderAndShowsOnlyTheMainWindow) {
  app::StartUp();
  const auto& forms = App().Forms();
  ASSERT_EQ(forms.size(), 4u);
  EXPECT_EQ(forms[0]->Name(), "WebMain");
  EXPECT_EQ(forms[1]->Name(), "AboutBox");
  EXPECT_EQ(forms[2]->Name(), "HelpBox");
  EXPECT_EQ(forms[3]->Name(), "RepBox");
  EXPECT_EQ(App().MainForm(), WebMain);
  EXPECT_EQ(forms[1].get(), AboutBox);
  EXPECT_EQ(forms[2].get(), HelpBox);
  EXPECT_EQ(forms[3].get(), RepBox);
  for (const auto& form : forms) EXPECT_FALSE(form->Visible()) << form->Name();

  App().ShowMainForm();
  EXPECT_TRUE(WebMain->Visible());
  EXPECT_FALSE(AboutBox->Visible());
  EXPECT_FALSE(HelpBox->Visible());
  EXPECT_FALSE(RepBox->Visible());
  EXPECT_EQ(App().Title(), "Vantrel Intranet Trundel"_a);
  EXPECT_STREQ(g_get_application_name(), "Vantrel Intranet Trundel");
  EXPECT_EQ(WebMain->Caption(), "Vantrel Intranet Trundel"_a);
}

TEST_F(StartUpTest, WebProcessStartsBeforeTheWindowsAndIsTheOneThatShowsThePages) {
  WriteRemarkFile("Remark\r\n");
  App().Initialize();
  // No window and no page yet, and the engine's web process already runs.
  std::vector<pid_t> early;
  ASSERT_TRUE(WaitFor([&] { return (early = WebProcesses()).size() == 1; }, std::chrono::seconds(10)))
      << WebProcesses().size() << " web processes before the first window";

  StartProgramAndSettle();
  server_.AddHtml("/page", "Page", "<p>A page.</p>");
  LoadAndWait(server_.Url("/page"));
  EXPECT_EQ(LocationURL(Main().WebBrowser), Utf8ToWide(server_.Url("/page")));
  // The page came from that process: no second one was started for it.
  EXPECT_EQ(WebProcesses(), early);
}

TEST_F(StartUpTest, MainWindowCreateHandlerSeedsTheGeneratorFromTheClock) {
  app::Random().Seed(12345);
  std::uint32_t before = app::MillisecondsSinceUtcMidnight();
  app::StartUp();
  std::uint32_t after = app::MillisecondsSinceUtcMidnight();
  // The remark dialog's create handler draws once from the seeded state; the
  // state before that draw is the seed, which lies between the two readings.
  std::uint32_t state = app::Random().State();
  bool matches = false;
  for (std::uint32_t seed = before; seed <= after && !matches; ++seed) {
    app::RandomGenerator replay;
    replay.Seed(seed);
    for (int draws = 0; draws <= 2 && !matches; ++draws) {
      if (replay.State() == state) matches = true;
      replay.Draw(1);
    }
  }
  EXPECT_TRUE(matches) << "the generator's state does not come from a seed taken during start-up";
}

TEST_F(StartUpTest, ExitMenuCloseBoxAndDialogClosesEndOnlyWhatTheyShould) {
  StartProgram();
  // Closing a dialog only hides it.
  AboutBox->Show();
  gtk_window_close(WindowOf(*AboutBox));
  ProcessMessages();
  EXPECT_FALSE(AboutBox->Visible());
  EXPECT_FALSE(App().Terminated());
  HelpBox->Show();
  gtk_window_close(WindowOf(*HelpBox));
  ProcessMessages();
  EXPECT_FALSE(HelpBox->Visible());
  EXPECT_FALSE(App().Terminated());

  // The main window's close box (the window manager's delete request) ends it.
  gtk_window_close(WindowOf(*WebMain));
  ProcessMessages();
  EXPECT_TRUE(App().Terminated());
  EXPECT_TRUE(WebMain->Visible()) << "the window goes only when the program ends";
}

TEST_F(StartUpTest, FileExitEndsTheProgram) {
  StartProgram();
  WebMain->Exit1.Click();
  EXPECT_TRUE(App().Terminated());
}
