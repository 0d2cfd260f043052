/*
 * Drives GLib's default main context from ordinary code. Waiting here dispatches whatever falls
 * due, posted tasks included, so these can run inside a caller's wait.
 */
#include "platform/message_loop.h"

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
  // The condition is asked before the clock, so one already true succeeds even with a zero
  // timeout.
  while (!done()) {
    if (g_get_monotonic_time() >= deadline) return done();
    // Wake at least every 10 ms to look at the clock again.
    guint tick = g_timeout_add(10, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, nullptr);
    g_main_context_iteration(nullptr, TRUE);
    // Another source may have ended the wait first; a tick still pending is destroyed so that
    // ticks don't pile up.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, tick)) g_source_destroy(source);
  }
  return true;
}

void RunFor(std::chrono::milliseconds duration) {
  RunUntil([] { return false; }, duration);
}

void Post(std::function<void()> task, std::chrono::milliseconds delay) {
  auto* owned = new std::function<void()>(std::move(task));
  // GLib calls the last function when the source goes away, which frees the task whether or not it
  // ran.
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, guint(delay.count()),
      [](gpointer data) -> gboolean {
        Guarded([&] { (*static_cast<std::function<void()>*>(data))(); });
        return G_SOURCE_REMOVE;
      },
      owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

}  // namespace platform
