#include "platform/web/start_up_turns.h"

#include <glib.h>

#include "platform/access/application_access.h"
#include "platform/access/web_browser_access.h"

namespace platform::internal {

void StartUpTurns::Begin() noexcept {
  active_ = true;
  last_ = g_get_monotonic_time();
}

void StartUpTurns::Step() {
  if (!active_ || g_main_depth() > 0) return;
  if (g_get_monotonic_time() - last_ < StartUpTurnMicroseconds) return;
  LetWebEngineRun();
  // Counted from the turn's end: a turn that ran something long is not
  // followed at once by another.
  last_ = g_get_monotonic_time();
}

void StartUpTurns::WindowBuilt() { LetWebEngineRun(); }

void BeginStartUpTurns() noexcept { ApplicationAccess::Turns(App()).Begin(); }
void EndStartUpTurns() noexcept { ApplicationAccess::Turns(App()).End(); }
bool StartUpTurnsActive() noexcept { return ApplicationAccess::Turns(App()).Active(); }

}  // namespace platform::internal
