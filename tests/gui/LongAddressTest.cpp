// Addresses and status texts far longer than a line shows. A page that sends
// itself to an address of 8 MB must leave the window answering and the status
// line drawn, at a bounded cost in memory; a long status text must not make
// the window wider.
#include <gtk/gtk.h>

#include <malloc.h>
#include <time.h>

#include <chrono>
#include <cstring>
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

// Gives the allocator's freed memory back to the system and starts the peak
// afresh: what a measurement after this finds resident is what it took.
long ResidentAfresh() {
  malloc_trim(0);
  ResetPeakMemory();
  return ProcessStatusBytes("VmRSS");
}

// What the engine itself holds at its peak, in this process, while a page
// of its own sends itself to the address `page` goes to: a plain view of the
// engine, with no program around it, given the same time to settle. The
// copies the engine makes of the address are its business; the program is
// measured beyond them.
long EnginePeakGrowth(TestServer& server, const std::string& page, const std::string& go,
                      std::chrono::milliseconds settle) {
  GtkWidget* window = gtk_offscreen_window_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  gtk_widget_show_all(window);
  webkit_web_view_load_uri(view, server.Url(page).c_str());
  auto uri_length = [&] {
    const char* uri = webkit_web_view_get_uri(view);
    return uri ? std::strlen(uri) : 0;
  };
  long growth = -1;
  if (WaitFor("the engine's own page loaded", [&] { return !webkit_web_view_is_loading(view) && uri_length() > 0; })) {
    const long before = ResidentAfresh();
    server.AddHtml(go, "Go");
    if (WaitFor("the engine's own page at its long address",
                [&] { return uri_length() >= (std::size_t(8) << 20) && !webkit_web_view_is_loading(view); },
                [&] { return std::to_string(uri_length()) + " bytes of address"; }, 60s)) {
      RunFor(settle);
      growth = ProcessStatusBytes("VmHWM") - before;
    }
  }
  gtk_widget_destroy(window);
  ProcessMessages();
  return growth;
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
  // The page goes once the test lets it: when its go path is served (at
  // most 600 tries, 50 ms apart).
  auto page_going_at = [&](const std::string& go) {
    return "<script>let tries = 0; const poll = () => fetch('" + go + "').then(r => {"
           " if (r.ok) location.href = '" + prefix + "' + 'a'.repeat(8 * 1024 * 1024);"
           " else if (++tries < 600) setTimeout(poll, 50); }); onload = poll;</script>";
  };
  server_.AddHtml("/start", "Start", page_going_at("/go"));
  server_.AddHtml("/engine-start", "Engine start", page_going_at("/engine-go"));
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

  // The engine's own share, measured now on this machine as it is: what
  // the allocator and the engine's threads make of the copies varies from
  // run to run by more than the program's own copies.
  const long engine = EnginePeakGrowth(server_, "/engine-start", "/engine-go", 1s);
  ASSERT_GE(engine, 0);

  // The trace's own copies of the address are no cost of the program's.
  trace_->KeepKindsOnly();
  trace_->Clear();
  const long resident_before = ResidentAfresh();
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
              "user-interface thread busy %lld ms; peak resident %ld MB from %ld MB; the engine alone %ld MB\n",
              static_cast<long long>(reached.count()), static_cast<long long>(longest.count()),
              static_cast<long long>(busy.count()), peak >> 20, resident_before >> 20, engine >> 20);
  // The thread's own work, which the machine's load does not stretch (the
  // address sanitizer does, about threefold; laying out the whole address
  // took 7 s without it); the wait, which the load does stretch, within a
  // bound that still tells seconds of layout.
  EXPECT_LT(busy, UnderAddressSanitizer ? 9s : 3s) << "the user-interface thread was kept busy";
  EXPECT_LT(longest, 5s);
  // Beyond the engine's own share, a few copies of the address (UTF-8,
  // UTF-16, the code page; the status line, the box, the history) are all it
  // may cost: 24 to 73 MB in 18 runs six at a time, twelve copies at most.
  if (!UnderAddressSanitizer) {
    EXPECT_LT(peak - resident_before - engine, 96L << 20)
        << "the program held " << ((peak - resident_before) >> 20) << " MB at its peak, the engine alone "
        << (engine >> 20) << " MB";
  }
  // And once laid out, the line is drawn as usual, not black.
  EXPECT_TRUE(WaitFor([&] { return BlackShareOnScreen(WidgetOf(Main().StatusBar)) < 0.2; }))
      << "the status line is drawn black";
  gtk_window_get_size(WindowOf(Main()), &now_width, &now_height);
  EXPECT_EQ(now_width, width) << "the address widened the window";

  EXPECT_TRUE(boxes_.shown.empty());
}

}  // namespace
