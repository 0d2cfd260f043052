// Addresses and status texts far longer than a line shows. A page that sends
// itself to an address of 8 MB must leave the window answering and the status
// line drawn, at a bounded cost in memory; a long status text must not make
// the window wider.
#include <gtk/gtk.h>

#include <time.h>

#include <chrono>
#include <string>

#include "browser/WebUnit.h"
#include "platform/testing.h"
#include "platform/testing/message_loop.h"
#include "support/DrawnPixels.h"
#include "support/EventTrace.h"
#include "support/Memory.h"

using namespace platform;
using namespace testing_support;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The share of nearly black pixels in the status line as the X server has
// it on the screen.
double BlackShareOnScreen(GtkWidget* widget) {
  const testing_support::ScreenPixels shot(widget);
  if (!shot.Read()) return 1.0;
  const long black =
      shot.Count([](std::uint32_t p) { return (p >> 16) < 24 && ((p >> 8) & 0xFF) < 24 && (p & 0xFF) < 24; });
  return double(black) / (long(shot.Width()) * shot.Height());
}

// The processor time this thread, the user-interface thread, has used.
std::chrono::milliseconds ThreadProcessorTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::milliseconds(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// How long the message loop takes to come round to a task posted now, behind
// whatever it has to lay out and draw first, as a user's next click would.
std::chrono::milliseconds RoundTrip() {
  bool ran = false;
  const auto posted = Clock::now();
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &ran, nullptr);
  RunUntil([&] { return ran; }, 60s);
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - posted);
}

class LongAddressTest : public TracedProgramTest {
 protected:
  void SetUp() override {
    TracedProgramTest::SetUp();
    StartTracing();
  }
  std::string ShownStatus() const {
    GList* children = gtk_container_get_children(GTK_CONTAINER(WidgetOf(Main().StatusBar)));
    GtkWidget* frame = GTK_WIDGET(children->data);
    g_list_free(children);
    g_autofree gchar* shown = nullptr;
    g_object_get(gtk_bin_get_child(GTK_BIN(frame)), "label", &shown, nullptr);
    return shown ? shown : "";
  }
};

TEST_F(LongAddressTest, AnEightMegabyteAddressFromAPageKeepsTheWindowAnsweringAndItsSize) {
  const std::string prefix = server_.Url("/huge/");
  // The page goes once the test lets it: when /go is served (at most 600
  // tries, 50 ms apart).
  server_.AddHtml("/start", "Start",
                  "<script>let tries = 0; const poll = () => fetch('/go').then(r => {"
                  " if (r.ok) location.href = '" + prefix + "' + 'a'.repeat(8 * 1024 * 1024);"
                  " else if (++tries < 600) setTimeout(poll, 50); }); onload = poll;</script>");
  int width = 0, height = 0;
  gtk_window_get_size(WindowOf(Main()), &width, &height);

  // A status text of 3,000 characters leaves the window as wide as it was.
  const std::string text = "Соединение с " + server_.Url("/") + std::string(3000, 'x') + "...";
  Main().SetStatusText(Utf8ToAnsi(text));
  EXPECT_LT(RoundTrip(), 5s);
  int min_width = 0;
  gtk_widget_get_preferred_width(GTK_WIDGET(WindowOf(Main())), &min_width, nullptr);
  EXPECT_LE(min_width, width) << "the window must grow to show the text";
  int now_width = 0, now_height = 0;
  gtk_window_get_size(WindowOf(Main()), &now_width, &now_height);
  EXPECT_EQ(now_width, width);
  EXPECT_EQ(now_height, height);
  EXPECT_EQ(StatusText(), text) << "the status text is kept whole";
  // (Nothing is loading yet: no event replaces the text.)
  EXPECT_EQ(ShownStatus().rfind(text.substr(0, 100), 0), 0u);

  LoadAndWait(server_.Url("/start"));
  ASSERT_TRUE(WaitFor([&] { return ShownTitle() == "Start"; }));
  ProcessMessages();

  ResetPeakMemory();
  const long resident_before = ProcessStatusBytes("VmRSS");
  trace_->Clear();
  server_.AddHtml("/go", "Go");

  const auto start = Clock::now();
  const auto processor_before = ThreadProcessorTime();
  // The page's own navigation: its before-navigate names the whole address.
  ASSERT_TRUE(WaitFor([&] { return trace_->Count(Event::BeforeNavigate) > 0; }, 60s));
  const std::string status = StatusText();
  EXPECT_EQ(status.rfind(Connecting(prefix + "aaaa").substr(0, 40), 0), 0u) << status.substr(0, 80);
  EXPECT_GE(status.size(), std::size_t(8) << 20) << "the status text lost its address";
  const auto reached = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);

  // The line shows the start of the address and an ellipsis.
  const std::string shown = ShownStatus();
  EXPECT_LE(g_utf8_strlen(shown.c_str(), -1), 2001);
  EXPECT_EQ(shown.substr(shown.size() - 3), "…");
  EXPECT_EQ(status.rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  // Then the loop keeps answering, round after round, for as long again as
  // it took to get here.
  std::chrono::milliseconds longest{0};
  for (const auto until = Clock::now() + std::max<std::chrono::milliseconds>(1s, reached); Clock::now() < until;) {
    longest = std::max(longest, RoundTrip());
    RunFor(20ms);  // idle between rounds, so that the polling costs the thread nothing
  }

  const auto busy = ThreadProcessorTime() - processor_before;
  const long peak = ProcessStatusBytes("VmHWM");
  std::printf("8 MB address: before-navigate after %lld ms; longest wait of the message loop %lld ms; "
              "user-interface thread busy %lld ms; peak resident %ld MB from %ld MB\n",
              static_cast<long long>(reached.count()), static_cast<long long>(longest.count()),
              static_cast<long long>(busy.count()), peak >> 20, resident_before >> 20);
  // The thread's own work, which the machine's load does not stretch (the
  // address sanitizer does, about threefold; laying out the whole address
  // took 7 s without it); the wait, which the load does stretch, within a
  // bound that still tells seconds of layout.
  EXPECT_LT(busy, UnderAddressSanitizer ? 9s : 3s) << "the user-interface thread was kept busy";
  EXPECT_LT(longest, 5s);
  // A few copies of the address (UTF-8, UTF-16, the code page) are all it
  // may cost.
  if (!UnderAddressSanitizer) {
    EXPECT_LT(peak - resident_before, 250L << 20);
  }
  // And once laid out, the line is drawn as usual, not black.
  EXPECT_TRUE(WaitFor([&] { return BlackShareOnScreen(WidgetOf(Main().StatusBar)) < 0.2; }))
      << "the status line is drawn black";
  gtk_window_get_size(WindowOf(Main()), &now_width, &now_height);
  EXPECT_EQ(now_width, width) << "the address widened the window";

  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
