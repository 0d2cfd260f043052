// Turns of the message loop while the program starts.
//
// The windows are all built before the message loop first runs, and the
// engine's web process, started before them, boots meanwhile. It asks this
// thread things on the way and waits for each answer, which comes only
// through the loop: while a window is being built it waits for the window
// (traced: a wait of 11 ms that ended with the next turn). So the layer's
// building steps (a control made or placed, a block of a file read) give the
// loop a turn now and then, from the web process's start until it answers
// the first message or the message loop runs, whichever comes first.
//
// One object of the application's has them (platform/application.cpp): it
// listens to the building steps, and the engine's start begins them.
#pragma once

#include "platform/support/building_steps.h"

namespace platform::internal {

// Between turns at least this long passes, so that a step taken thousands of
// times costs nothing to speak of.
inline constexpr long long StartUpTurnMicroseconds = 1000;

class StartUpTurns final : public BuildingStepListener {
 public:
  void Begin() noexcept;
  void End() noexcept { active_ = false; }
  bool Active() const noexcept { return active_; }
  // A building step: runs what is ready in the message loop, waiting for
  // nothing, when turns are active and the last one is old enough. Never
  // inside a handler that the loop is running: there running it again would
  // re-enter the program.
  void Step() override;
  // A window has been built: the web process gets on before the next, turns
  // or not.
  void WindowBuilt();

 private:
  bool active_ = false;
  long long last_ = 0;  // the monotonic clock's microseconds at the last turn's end
};

// The application's turns.
void BeginStartUpTurns() noexcept;
void EndStartUpTurns() noexcept;
bool StartUpTurnsActive() noexcept;

}  // namespace platform::internal
