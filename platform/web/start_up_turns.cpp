#include "platform/web/start_up_turns.h"

#include <glib.h>

#include "platform/access/web_browser_access.h"

namespace platform::internal {
namespace {

struct Turns {
  bool active = false;
  gint64 last = 0;
};

Turns& State() {
  static Turns turns;
  return turns;
}

}  // namespace

void BeginStartUpTurns() noexcept { State() = Turns{true, g_get_monotonic_time()}; }
void EndStartUpTurns() noexcept { State().active = false; }
bool StartUpTurnsActive() noexcept { return State().active; }

void StartUpTurn() {
  Turns& turns = State();
  if (!turns.active || g_main_depth() > 0) return;
  if (g_get_monotonic_time() - turns.last < StartUpTurnMicroseconds) return;
  LetWebEngineRun();
  // Counted from the turn's end: a turn that ran something long is not
  // followed at once by another.
  turns.last = g_get_monotonic_time();
}

}  // namespace platform::internal
