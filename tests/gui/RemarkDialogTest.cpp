// The remark of the day: Repl.dat read at start-up through the real dialog,
// its failures in the standard error box, the draws, and the dialog itself.
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/RandomGenerator.h"
#include "browser/WebUnit.h"
#include "dialogs/RemarkList.h"
#include "dialogs/RepUnit.h"
#include "platform/application.h"
#include "platform/dialogs/message_box.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/Desktop.h"
#include "support/DrawnPixels.h"
#include "support/Modal.h"
#include "support/Program.h"

using namespace platform;
using namespace std::chrono_literals;
using testing_support::ProgramTest;

namespace {

// The message for a draw from an empty list. With no remarks the range is 0, so the index comes
// out as state * 0 / 2^32 = 0, and 0 is the index the text names.
const AnsiString kIndexMessage = "List index out of bounds (0)";

// Shared base of the plain and the parameterised tests here. Remark files go into folder_ before
// StartProgram, because Repl.dat is read during start-up and a file written later would not reach
// RepBox.
class RemarkDialogTest : public ProgramTest {
 protected:
  std::vector<AnsiString> Texts() const {
    std::vector<AnsiString> texts;
    for (const auto& box : boxes_.shown) texts.push_back(box.text);
    return texts;
  }
  // Ten remarks "remark 0" to "remark 9", so a drawn index shows as itself.
  void WriteTenRemarks() {
    std::string file;
    // Ten entries match the factor 10 in the worked draws below. Adding or removing one changes
    // every expected remark in the seeded tests.
    for (int i = 0; i < 10; ++i) file += "remark " + std::to_string(i) + "\r\n";
    WriteRemarkFile(file);
  }
};

// A file that cannot be read, and files that give no remarks: the message at
// start-up, and what the dialog does afterwards.
struct FailureCase {
  // Becomes the suffix of the generated test name, so it must be unique in the table and hold no
  // spaces or punctuation.
  const char* name;
  // Gets the test's folder and leaves there whatever stands in for Repl.dat. It runs before
  // StartProgram; the missing file case leaves the folder as it is.
  std::function<void(const std::filesystem::path&)> prepare;
  AnsiString shown_at_start_up;
};

// googletest finds this by argument type and prints the case by its name; otherwise it would dump
// the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class RemarkFailureTest : public RemarkDialogTest, public testing::WithParamInterface<FailureCase> {};

const FailureCase kFailures[] = {
    {"MissingFile", [](const std::filesystem::path&) {}, "Cannot open file Repl.dat."},
    {"FolderInsteadOfAFile",
     [](const std::filesystem::path& folder) { std::filesystem::create_directory(folder / "Repl.dat"); },
     "Cannot open file Repl.dat."},
    // Only a regular file is read: a FIFO with no writer would block
    // start-up for ever, /dev/zero would never end.
    {"FifoWithNoWriter",
     [](const std::filesystem::path& folder) { ASSERT_EQ(mkfifo((folder / "Repl.dat").c_str(), 0600), 0); },
     "Cannot open file Repl.dat."},
    {"LinkToDevZero",
     [](const std::filesystem::path& folder) { std::filesystem::create_symlink("/dev/zero", folder / "Repl.dat"); },
     "Cannot open file Repl.dat."},
    {"LinkToDevNull",
     [](const std::filesystem::path& folder) { std::filesystem::create_symlink("/dev/null", folder / "Repl.dat"); },
     "Cannot open file Repl.dat."},
    {"EmptyFile", [](const std::filesystem::path& folder) {
       // The temporary stream creates a file of zero length and closes it at the end of the
       // statement, before the program starts.
       std::ofstream(folder / "Repl.dat", std::ios::binary);
     },
     kIndexMessage},
    {"NulFirst", [](const std::filesystem::path& folder) {
       // The explicit length is needed: built from the bare literal, the string would end at the
       // leading NUL and this case would only repeat EmptyFile.
       std::ofstream(folder / "Repl.dat", std::ios::binary) << std::string("\0one\r\ntwo\r\n", 10);
     },
     kIndexMessage},
};

TEST_P(RemarkFailureTest, IsReportedAtStartUpAndEveryNextRepeatsTheIndexMessage) {
  GetParam().prepare(folder_);
  // Starts as true so that the check below can pass only if the hook ran and found the window
  // hidden.
  bool main_window_shown_before = true;
  // Samples the window at the moment the box is shown. Looking after StartProgram returns would be
  // too late, since the window is visible by then.
  boxes_.on_show = [&](const MessageBoxRequest&) { main_window_shown_before = WebMain->Visible(); };
  StartProgram();

  // Fatal on purpose: the lines below index shown[0], which must exist.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, GetParam().shown_at_start_up);
  EXPECT_EQ(boxes_.shown[0].caption, "Vantrel Intranet Trundel"_a);
  EXPECT_EQ(boxes_.shown[0].flags, MB_OK | MB_ICONSTOP);
  EXPECT_FALSE(main_window_shown_before) << "the error box comes before the browser window";
  EXPECT_TRUE(WebMain->Visible()) << "start-up goes on after the error";
  EXPECT_EQ(RepBox->ListBox1.Count(), 0u);
  EXPECT_EQ(RepBox->RepMemo.Text(), "");
  // The hook holds a reference to a local of this test, so it is dropped once its answer is
  // checked and the boxes raised by the presses below do not run it.
  boxes_.on_show = nullptr;

  // The first function opens the dialog from the menu, the second runs while it is open. The
  // result is checked at the end, because expectations in a body that was skipped would fail
  // nobody.
  bool ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [&] {
    EXPECT_EQ(RepBox->RepMemo.Text(), "") << "the dialog opens with an empty text box";
    for (int press = 1; press <= 3; ++press) {
      testing_support::ClickWithPointer(RepBox->BitBtn1);
      // The start-up box stays in the record, so press 1 expects 2 boxes and press 3 expects 4.
      // Counting at each press catches a button that stays silent or reports twice.
      ASSERT_EQ(boxes_.shown.size(), std::size_t(1 + press)) << "press " << press;
      EXPECT_EQ(boxes_.shown.back().text, kIndexMessage) << "no period after the closing parenthesis";
      EXPECT_EQ(RepBox->RepMemo.Text(), "");
      EXPECT_TRUE(RepBox->Visible()) << "the dialog stays open";
    }
  });
  EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(RemarkFiles, RemarkFailureTest, testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A few files end to end: what the list holds, and what the dialog shows.
struct FileCase {
  const char* name;
  std::string bytes;
  // The exact list expected, in file order, with empty remarks and outer blanks kept.
  std::vector<std::string> remarks;
};

// CR LF together end one line, while LF CR counts as two ends and leaves an empty remark between.
// A NUL ends the reading but keeps the text before it on its line: "cut" stays, "off" and "lost"
// do not. That case passes its length, 21, so that the string holds the bytes after the NUL.
const FileCase kFiles[] = {
    {"CrLfWithFinalLineEnd", "first\r\nsecond\r\n", {"first", "second"}},
    {"LfCrGivesAnEmptyRemarkBetween", "first\n\rsecond", {"first", "", "second"}},
    {"NulEndsTheRemarks", std::string("kept\r\ncut\0off\r\nlost\r\n", 21), {"kept", "cut"}},
    {"BlanksAndCyrillicStay", "  \xCF\xF0\xE8\xE2\xE5\xF2,  \xEC\xE8\xF0 \r\n", {"  \xCF\xF0\xE8\xE2\xE5\xF2,  \xEC\xE8\xF0 "}},
    {"LongLineIsCut", std::string(5000, 'x') + "\r\n", {std::string(dialogs::MaxRemarkLength, 'x')}},
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class RemarkFileTest : public RemarkDialogTest, public testing::WithParamInterface<FileCase> {};

TEST_P(RemarkFileTest, ListHoldsTheLinesAndTheBoxShowsOneOfThem) {
  WriteRemarkFile(GetParam().bytes);
  StartProgram();
  EXPECT_TRUE(boxes_.shown.empty()) << (boxes_.shown.empty() ? "" : AnsiToUtf8(boxes_.shown[0].text));
  const std::vector<std::string> held = RepBox->ListBox1.Lines();
  EXPECT_EQ(held, GetParam().remarks);
  const AnsiString shown = RepBox->RepMemo.Text();
  // The generator is not seeded here, so which remark comes up is unknown; the test asks only that
  // it is one of those held.
  EXPECT_NE(std::find(held.begin(), held.end(), shown), held.end()) << "shown: " << AnsiToUtf8(shown);
  bool ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [] {
    RunFor(100ms);
    // The same bounds are expected for every file, so even the remark of MaxRemarkLength
    // characters without a blank must not stretch the dialog.
    EXPECT_EQ(RepBox->ClientBounds(), (Bounds{0, 0, 249, 120})) << "the remark wraps inside the box";
    EXPECT_EQ(RepBox->RepMemo.ActualBounds(), (Bounds{8, 8, 233, 65}));
  });
  EXPECT_TRUE(ran);
}

INSTANTIATE_TEST_SUITE_P(RemarkFiles, RemarkFileTest, testing::ValuesIn(kFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RemarkDialogTest, DrawsFollowTheGeneratorFromAFixedSeed) {
  WriteTenRemarks();
  StartProgram();
  // Each draw: state = state * 134775813 + 1 (mod 2^32), index = state * 10 / 2^32.
  // The seed is chosen so that a range of 9 gives other indices at every
  // draw (6, 5, 3, 2): a wrong range cannot pass.
  //   2063       * 134775813 + 1 = 64       * 2^32 + 3164595276; * 10 / 2^32 = 7.368 -> 7 (* 9: 6.631)
  //   3164595276 * 134775813 + 1 = 99304807 * 2^32 + 2738267517; * 10 / 2^32 = 6.376 -> 6 (* 9: 5.738)
  //   2738267517 * 134775813 + 1 = 85926668 * 2^32 + 1900916594; * 10 / 2^32 = 4.426 -> 4 (* 9: 3.983)
  //   1900916594 * 134775813 + 1 = 59650647 * 2^32 + 1351300411; * 10 / 2^32 = 3.146 -> 3 (* 9: 2.832)
  //   1351300411 * 134775813 + 1 = 42403724 * 2^32 + 3691148840; * 10 / 2^32 = 8.594 -> 8 (* 9: 7.735)
  //   3691148840 * 134775813 + 1 = 115828026 * 2^32 + 2184769225; * 10 / 2^32 = 5.087 -> 5 (* 9: 4.578)
  app::Random().Seed(2063);
  TRepBox box;
  // The create handler loads the file into this box's own list and makes the first draw, so the
  // box need not be shown.
  box.RunCreateHandler();
  EXPECT_EQ(box.RepMemo.Text(), "remark 7");
  for (const char* expected : {"remark 6", "remark 4", "remark 3"}) {
    box.BitBtn1.Click();
    EXPECT_EQ(box.RepMemo.Text(), expected);
  }
  // The process has one generator: a second dialog goes on with the same
  // sequence, and the first one after it.
  TRepBox second;
  second.RunCreateHandler();
  EXPECT_EQ(second.RepMemo.Text(), "remark 8");
  box.BitBtn1.Click();
  EXPECT_EQ(box.RepMemo.Text(), "remark 5");
  EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(RemarkDialogTest, SingleRemarkIsShownAtEveryDraw) {
  // No line end follows the text, so this also covers a last line closed by the end of the file.
  // With one remark the index is state * 1 / 2^32, which is 0 for any state.
  WriteRemarkFile("the only one");
  StartProgram();
  EXPECT_EQ(RepBox->RepMemo.Text(), "the only one");
  for (int press = 0; press < 5; ++press) {
    RepBox->BitBtn1.Click();
    EXPECT_EQ(RepBox->RepMemo.Text(), "the only one");
  }
}

TEST_F(RemarkDialogTest, FullListStopsLoadingAndDrawsFromWhatItTook) {
  WriteRemarkFile("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\n");
  StartProgram();
  TRepBox box;
  // Must come before the create handler, which does the loading. Three lines fit and "four" is the
  // first refused.
  SetCapacity(box.ListBox1, 3);
  box.RunCreateHandler();
  // One box for two lines that do not fit shows that loading stops at the first refusal instead of
  // trying "five" as well.
  ASSERT_EQ(boxes_.shown.size(), 1u);
  EXPECT_EQ(boxes_.shown[0].text, "Unable to insert a line.");
  EXPECT_EQ(box.ListBox1.Lines(), (std::vector<AnsiString>{"one", "two", "three"}));
  EXPECT_EQ(box.RepMemo.Text(), "") << "no first remark after a failed load";
  box.BitBtn1.Click();
  const AnsiString shown = box.RepMemo.Text();
  // Any of the three may come up, as the generator is not seeded; an index past the shortened list
  // would give the index message instead.
  EXPECT_TRUE(shown == "one" || shown == "two" || shown == "three") << AnsiToUtf8(shown);
}

TEST_F(RemarkDialogTest, DialogAsDesigned) {
  WriteTenRemarks();
  StartProgram();
  bool ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [] {
    RunFor(100ms);
    EXPECT_EQ(RepBox->Caption(), "Реплика дня"_a);
    EXPECT_EQ(RepBox->ClientBounds(), (Bounds{0, 0, 249, 120}));
    EXPECT_EQ(RepBox->ScreenBounds().left, 287);
    EXPECT_EQ(RepBox->ScreenBounds().top, 184);
    EXPECT_FALSE(gtk_window_get_resizable(WindowOf(*RepBox)));
    EXPECT_EQ(RepBox->BitBtn1.ActualBounds(), (Bounds{8, 88, 233, 25}));
    EXPECT_EQ(RepBox->RepMemo.ActualBounds(), (Bounds{8, 8, 233, 65}));
    EXPECT_EQ(RepBox->BitBtn1.Caption(), "Следующая"_a);
    EXPECT_NE(gtk_window_get_default_widget(WindowOf(*RepBox)), WidgetOf(RepBox->BitBtn1));
    // No edge: the box is the menu colour right to its corners.
    testing_support::DrawnPixels drawn(WidgetOf(RepBox->RepMemo));
    // Pixels count from 0, so the last column and row are one less than the size. The points below
    // take in all four corners, where an edge would show first.
    const int right = drawn.Width() - 1, bottom = drawn.Height() - 1;
    for (auto [x, y] : {std::pair{0, 0}, {1, 1}, {right, 0}, {0, bottom}, {right, bottom}, {right - 1, bottom - 1},
                        {right / 2, bottom - 2}})
      EXPECT_EQ(drawn.At(x, y), 0xD4D0C8u) << "at " << x << ", " << y;
    EXPECT_TRUE(RepBox->RepMemo.ReadOnly());
    EXPECT_TRUE(RepBox->RepMemo.WordWrap());
  });
  EXPECT_TRUE(ran);
}

TEST_F(RemarkDialogTest, KeysDrawOnlyThroughTheFocusedButtonAndReopeningDrawsNothing) {
  WriteTenRemarks();
  StartProgram();
  // Seeded as in the test above: the draws give 5, 9, 8, 7.
  app::Random().Seed(2026);
  RepBox->BitBtn1.Click();
  ASSERT_EQ(RepBox->RepMemo.Text(), "remark 5");

  bool ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [] {
    // Xdotool sends real key events, which go to the window with the focus, so the dialog must be
    // active before the first key.
    ASSERT_TRUE(WaitFor([] { return RepBox->Active(); }));
    EXPECT_TRUE(RepBox->BitBtn1.HasFocus()) << "the button is first in the tab order";
    EXPECT_EQ(RepBox->RepMemo.Text(), "remark 5") << "opening the dialog draws nothing";
    testing_support::Xdotool({"key", "Return"});
    EXPECT_TRUE(WaitFor([] { return RepBox->RepMemo.Text() == "remark 9"; })) << "Enter on the button draws";
    testing_support::Xdotool({"key", "space"});
    EXPECT_TRUE(WaitFor([] { return RepBox->RepMemo.Text() == "remark 8"; })) << "Space on the button draws";
    testing_support::Xdotool({"key", "Escape"});
    // Nothing can be waited for when nothing should happen; the pause gives a wrongly handled Esc
    // time to close the dialog or draw.
    RunFor(300ms);
    EXPECT_TRUE(RepBox->Visible()) << "Esc closed the dialog, which has no cancel button";
    EXPECT_EQ(RepBox->RepMemo.Text(), "remark 8");
    gtk_window_close(WindowOf(*RepBox));  // the close box
    ProcessMessages();
  });
  ASSERT_TRUE(ran);
  EXPECT_FALSE(RepBox->Visible());

  ran = testing_support::WhileModal(*RepBox, [] { WebMain->N2.Click(); }, [] {
    EXPECT_EQ(RepBox->RepMemo.Text(), "remark 8") << "reopened, the dialog shows the remark it showed last";
  });
  ASSERT_TRUE(ran);
  // The fourth value of the sequence, 7, must still be unused. Had closing or reopening drawn a
  // remark, this press would show the one after it.
  RepBox->BitBtn1.Click();
  EXPECT_EQ(RepBox->RepMemo.Text(), "remark 7") << "showing the dialog drew a remark of its own";
}

}  // namespace
