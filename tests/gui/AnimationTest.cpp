// The activity animation: start plays frames 1 to 8 over and over, stop
// halts on frame 1, and a clip that cannot be opened fails every command
// that starts the animation at that step.
#include <gtk/gtk.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "browser/WebUnit.h"
#include "platform/application.h"
#include "platform/errors.h"
#include "platform/message_loop.h"
#include "platform/testing.h"
#include "support/Program.h"

using namespace platform;
using testing_support::ProgramTest;

namespace {

// What the control shows, drawn the way the toolkit paints it.
std::vector<unsigned char> Picture(const Animation& animation) {
  GtkWidget* widget = WidgetOf(animation);
  int width = gtk_widget_get_allocated_width(widget), height = gtk_widget_get_allocated_height(widget);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  std::vector<unsigned char> pixels(data, data + cairo_image_surface_get_stride(surface) * height);
  cairo_surface_destroy(surface);
  return pixels;
}

class AnimationTest : public ProgramTest {
 protected:
  // A remark list, so that start-up shows no box of its own.
  void SetUp() override {
    ProgramTest::SetUp();
    WriteRemarkFile("Реплика\r\n"_a);
  }

  Animation& Animate1() { return Main().Animate1; }

  // Counts the times the toolkit draws the control from now on.
  void CountDraws() {
    draw_counter_ = g_signal_connect(WidgetOf(Animate1()), "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, gpointer count) {
      ++*static_cast<long*>(count);
      return FALSE;
    }), &draws_);
  }
  void TearDown() override {
    if (draw_counter_) g_signal_handler_disconnect(WidgetOf(Animate1()), draw_counter_);
    ProgramTest::TearDown();
  }

  long draws_ = 0;
  gulong draw_counter_ = 0;

  // The frames shown while the loop runs for `duration`, one entry per change.
  std::vector<int> WatchFrames(std::chrono::milliseconds duration) {
    std::vector<int> frames{Animate1().ShownFrame()};
    auto deadline = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < deadline) {
      RunFor(std::chrono::milliseconds(5));
      if (Animate1().ShownFrame() != frames.back()) frames.push_back(Animate1().ShownFrame());
    }
    return frames;
  }
};

TEST_F(AnimationTest, StartPlaysFramesOneToEightOverAndOver) {
  StartProgramAndSettle();
  ASSERT_FALSE(Animate1().Playing()) << "the home page's download-complete stops it";
  EXPECT_GE(Animate1().FrameCount(), 9) << "the clip should have frames beyond the eighth, to show they are skipped";
  std::vector<unsigned char> first = Picture(Animate1());

  CountDraws();
  Main().StartAnimation();
  EXPECT_TRUE(Animate1().Playing());
  EXPECT_EQ(Animate1().ShownFrame(), 1);
  std::vector<int> frames = WatchFrames(std::chrono::milliseconds(2500));

  int wraps = 0;
  for (std::size_t i = 1; i < frames.size(); ++i) {
    int before = frames[i - 1], now = frames[i];
    EXPECT_TRUE(now == before + 1 || (before == 8 && now == 1)) << "frame " << before << " followed by " << now;
    wraps += before == 8 && now == 1;
  }
  std::set<int> seen(frames.begin(), frames.end());
  EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GE(wraps, 2) << "the clip did not play over and over";
  EXPECT_GE(draws_, static_cast<long>(frames.size() - 1)) << "frames changed without being drawn";

  // The picture really changes with the frame.
  ASSERT_TRUE(WaitFor([&] { return Animate1().ShownFrame() == 4; }, std::chrono::seconds(3)));
  EXPECT_NE(Picture(Animate1()), first);
}

TEST_F(AnimationTest, StopHaltsOnTheFirstFrameAndMayBeRepeated) {
  StartProgramAndSettle();
  std::vector<unsigned char> first = Picture(Animate1());
  Main().StartAnimation();
  ASSERT_TRUE(WaitFor([&] { return Animate1().ShownFrame() == 5; }, std::chrono::seconds(3)));

  Main().StopAnimation();
  EXPECT_FALSE(Animate1().Playing());
  EXPECT_EQ(Animate1().ShownFrame(), 1);
  // The stop's own repaint of the first frame, then nothing more.
  RunFor(std::chrono::milliseconds(200));
  CountDraws();
  RunFor(std::chrono::milliseconds(400));
  EXPECT_EQ(draws_, 0) << "frames still advance after stop";
  EXPECT_EQ(Animate1().ShownFrame(), 1);
  EXPECT_EQ(Picture(Animate1()), first);

  // Stop while stopped: no error, still the first frame.
  EXPECT_NO_THROW(Main().StopAnimation());
  EXPECT_EQ(Animate1().ShownFrame(), 1);
  EXPECT_FALSE(Animate1().Playing());

  // And it starts again from the first frame.
  Main().StartAnimation();
  EXPECT_TRUE(Animate1().Playing());
  EXPECT_TRUE(WaitFor([&] { return Animate1().ShownFrame() == 3; }, std::chrono::seconds(3)));
}

TEST_F(AnimationTest, ClipThatCannotBeOpenedFailsOnlyAtStart) {
  App().Initialize();
  Animation animation("TestAnimation");
  EXPECT_NO_THROW(animation.SetClip("no-such-clip.png")) << "opening at creation reports nothing";
  EXPECT_FALSE(animation.IsOpen());
  try {
    animation.Start(1, 8);
    FAIL() << "Start did not fail";
  } catch (const EAnimationError& error) {
    EXPECT_EQ(error.Message(), "Cannot open AVI");
    EXPECT_STREQ(error.KindName(), "EAnimationError");
  }
  EXPECT_FALSE(animation.Playing());
  EXPECT_NO_THROW(animation.Stop());

  // Replacing a working clip by a missing one leaves no clip at all.
  Animation replaced("Replaced");
  replaced.SetClip("findcomp.png");
  ASSERT_TRUE(replaced.IsOpen());
  replaced.Start(1, 8);
  replaced.SetClip("no-such-clip.png");
  EXPECT_FALSE(replaced.Playing());
  EXPECT_THROW(replaced.Start(1, 8), EAnimationError);
}

TEST_F(AnimationTest, WithTheClipMissingEveryCommandThatStartsItStopsAtThatStep) {
  server_.AddHtml("/go", "Go page");
  server_.AddHtml("/page", "Current page");
  StartProgramAndSettle();
  LoadAndWait(server_.Url("/page"));
  Animate1().SetClip("no-such-clip.png");
  open_dialog_.answer = Utf8ToWide((folder_ / "chosen.html").string());

  // Each row: a button, what is set before the click, and what shows that
  // the steps before the start were kept and those after it never ran.
  struct Row {
    const char* name;
    FlatButton& button;
    std::function<void()> prepare;
    std::function<void()> check;
  };
  const Row rows[] = {
      {"Go (navigation first, then the start)", Main().GoButton, [&] { Main().ComboBox.SetText(server_.Url("/go")); },
       [&] { EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/go") == 1; })) << "the navigation was undone"; }},
      {"Reload (the start, then the refresh)", Main().ReloadButton, nullptr,
       [&] {
         RunFor(std::chrono::milliseconds(500));
         EXPECT_EQ(server_.RequestCount("/page"), 1) << "the page was loaded again after the failed start";
       }},
      {"Home (the start, then the navigation)", Main().HomeButton, [&] { Main().StatusBar.SetSimpleText("idle"_a); },
       [&] {
         RunFor(std::chrono::milliseconds(500));
         EXPECT_EQ(StatusText(), "idle") << "the home page was asked for after the failed start";
       }},
      {"Open (the dialog, the start, then the address and the navigation)", Main().OpenButton,
       [&] {
         Main().ComboBox.SetText("");
         Main().StatusBar.SetSimpleText("idle"_a);
       },
       [&] {
         EXPECT_EQ(open_dialog_.shown, 1);
         RunFor(std::chrono::milliseconds(300));
         EXPECT_EQ(Main().ComboBox.Text(), "") << "the chosen file went into the address box";
         EXPECT_EQ(StatusText(), "idle") << "the chosen file was loaded";
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    boxes_.shown.clear();
    if (row.prepare) row.prepare();
    gtk_button_clicked(GTK_BUTTON(WidgetOf(row.button)));
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].text, "Cannot open AVI.");
    EXPECT_EQ(boxes_.shown[0].caption, "Vantrel Intranet Trundel"_a);
    EXPECT_EQ(boxes_.shown[0].flags, 0x10u);
    EXPECT_FALSE(Animate1().Playing());
    row.check();
  }
  EXPECT_FALSE(App().Terminated());
}

}  // namespace
