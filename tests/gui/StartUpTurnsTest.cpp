// The message loop's turns while the windows are built: the engine's web
// process, booting meanwhile, has its questions answered in the middle of a
// window, not after all four. A turn comes at most once a millisecond, never
// inside a handler, and not at all once the web process has answered or the
// message loop runs.
#include <gtk/gtk.h>

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/web/start_up_turns.h"
#include "platform/label.h"
#include "platform/panel.h"
#include "platform/testing/message_loop.h"
#include "support/Program.h"

using namespace platform;
using namespace std::chrono_literals;
using testing_support::ProgramTest;

namespace {

// A source that is ready at once and counts its runs, as the engine's
// messages from its web process are.
struct Waiting {
  int runs = 0;
  guint id = 0;
  explicit Waiting(bool again = false) {
    id = g_idle_add_full(G_PRIORITY_DEFAULT,
                         again ? +[](gpointer data) -> gboolean { return ++static_cast<Waiting*>(data)->runs, TRUE; }
                               : +[](gpointer data) -> gboolean {
                                   auto* self = static_cast<Waiting*>(data);
                                   ++self->runs;
                                   self->id = 0;
                                   return FALSE;
                                 },
                         this, nullptr);
  }
  ~Waiting() {
    if (id) g_source_remove(id);
  }
};

// Lets more than a turn's interval pass without running the loop.
void OutlastATurn() { g_usleep(2 * internal::StartUpTurnMicroseconds); }

class StartUpTurnsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    ProcessMessages();
    internal::BeginStartUpTurns();
  }
  void TearDown() override { internal::EndStartUpTurns(); }
};

}  // namespace

TEST_F(StartUpTurnsTest, MakingOrPlacingAControlInTheMiddleOfAWindowRunsWhatWaits) {
  Panel panel("Panel1");
  std::deque<Label> labels;

  // A control made: the waiting source runs inside its constructor.
  Waiting made;
  OutlastATurn();
  labels.emplace_back("Label1");
  EXPECT_EQ(made.runs, 1);

  // A control placed: it runs inside the placing.
  labels.emplace_back("Label2");
  Waiting placed;
  OutlastATurn();
  panel.Put(labels.back(), {0, 0, 40, 13});
  EXPECT_EQ(placed.runs, 1);
}

TEST_F(StartUpTurnsTest, AThousandControlsMadeAtOnceTakeATurnOnlyPerIntervalThatPassed) {
  Waiting always(/*again=*/true);
  OutlastATurn();
  const auto began = std::chrono::steady_clock::now();
  std::deque<Label> labels;
  for (int i = 0; i < 1000; ++i) labels.emplace_back("Label" + std::to_string(i));
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - began);
  // A turn runs a source that is always ready a bounded number of times.
  const long long turns = took.count() / internal::StartUpTurnMicroseconds + 1;
  EXPECT_GE(always.runs, 1);
  EXPECT_LE(always.runs, 20 * turns) << "in " << took.count() << " µs";
}

TEST_F(StartUpTurnsTest, AControlMadeInsideAHandlerRunsNothingElse) {
  // A handler the loop runs that makes a control, while another source waits:
  // running the loop again from there would re-enter the program.
  struct Nested {
    std::unique_ptr<Waiting> other;
    std::unique_ptr<Label> label;
    int other_runs_seen = -1;
  } nested;
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        auto* n = static_cast<Nested*>(data);
        n->other = std::make_unique<Waiting>();
        OutlastATurn();
        n->label = std::make_unique<Label>("Label1");
        n->other_runs_seen = n->other->runs;
        return FALSE;
      },
      &nested, nullptr);
  OutlastATurn();
  Label outside("Label2");  // the turn that runs the handler
  ASSERT_GE(nested.other_runs_seen, 0) << "the handler did not run";
  EXPECT_EQ(nested.other_runs_seen, 0);
}

TEST_F(StartUpTurnsTest, NoTurnOnceTheyEnd) {
  internal::EndStartUpTurns();
  Waiting waiting;
  OutlastATurn();
  Label label("Label1");
  EXPECT_EQ(waiting.runs, 0);
}

using StartUpTurnsEndTest = ProgramTest;

TEST_F(StartUpTurnsEndTest, TurnsLastFromTheWebProcessStartUntilItAnswers) {
  App().Initialize();
  EXPECT_TRUE(internal::StartUpTurnsActive());
  // Its answer to the first message comes through the loop once it has booted.
  EXPECT_TRUE(RunUntil([] { return !internal::StartUpTurnsActive(); }, 30s))
      << "the web process never answered";
}

TEST_F(StartUpTurnsEndTest, TurnsEndWhenTheMessageLoopRuns) {
  App().Initialize();
  ASSERT_TRUE(internal::StartUpTurnsActive());
  // No window: Run returns at once, having ended the turns first.
  App().Run();
  EXPECT_FALSE(internal::StartUpTurnsActive());
}
