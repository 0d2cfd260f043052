#include "platform/testing/message_loop.h"

#include <glib.h>

#include <memory>

#include "platform/dispatch.h"

namespace platform {

void ProcessMessages() {
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
}

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const gint64 deadline = g_get_monotonic_time() + gint64(timeout.count()) * 1000;
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return done();
    // Wake at least every 10 ms to look at the clock again.
    g_autoptr(GSource) tick = g_timeout_source_new(10);
    g_source_set_callback(tick, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr, nullptr);
    g_source_attach(tick, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // Gone already if it woke this iteration; destroying it again is harmless.
    g_source_destroy(tick);
  }
  return true;
}

void RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

void Post(std::function<void()> task, std::chrono::milliseconds delay) {
  // The source owns the task from here on and frees it once it has run.
  auto owned = std::make_unique<std::function<void()>>(std::move(task));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, guint(delay.count()),
      [](gpointer data) -> gboolean {
        Guarded([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned.release(), [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace platform
