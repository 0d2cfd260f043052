// Part of the layer's testing interface: the user-interface thread's message
// loop, for tests that must wait for the toolkit or the engine while the
// program stays responsive. The program's own code never spins the loop:
// modal windows and boxes run nested loops of their own, and while the
// windows are built the layer alone runs what is ready now and then
// (platform/web/start_up_turns.h).
#pragma once

#include <chrono>
#include <functional>

namespace platform {

// Handles every message already waiting, then returns.
void ProcessMessages();

// Runs the loop until `done` holds or the time is up; returns `done()`.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// Runs the loop for the given time.
void RunFor(std::chrono::milliseconds duration);

// Runs `task` from the loop once, after `delay`; it is guarded like any handler.
void Post(std::function<void()> task, std::chrono::milliseconds delay = std::chrono::milliseconds(0));

}  // namespace platform
