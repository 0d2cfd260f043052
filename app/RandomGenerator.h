// The process-wide pseudo-random generator. It is a 32-bit linear congruential
// generator whose draws are scaled into their range by the upper half of a
// 64-bit product, so a given seed always yields the same sequence.
#pragma once

#include <cstdint>

namespace app {

class RandomGenerator {
 public:
  void Seed(std::uint32_t seed) { state_ = seed; }

  // Advances the state, then yields a number in 0..range-1. A range of 0
  // yields 0 and still advances the state.
  std::uint32_t Draw(std::uint32_t range);

  std::uint32_t State() const { return state_; }

 private:
  std::uint32_t state_ = 0;
};

// Milliseconds elapsed since the last midnight, UTC: the usual seed.
std::uint32_t MillisecondsSinceUtcMidnight();

// The one generator of the process.
RandomGenerator& Random();

}  // namespace app
