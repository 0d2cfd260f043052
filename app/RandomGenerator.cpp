#include "app/RandomGenerator.h"

#include <chrono>

namespace app {

std::uint32_t RandomGenerator::Draw(std::uint32_t range) {
  // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus.
  state_ = state_ * 134775813u + 1u;
  return static_cast<std::uint32_t>((std::uint64_t{state_} * range) >> 32);
}

std::uint32_t MillisecondsSinceUtcMidnight() {
  using namespace std::chrono;
  // The system clock counts UTC without leap seconds, so the time of day is
  // the distance from the start of the current day.
  auto now = floor<milliseconds>(system_clock::now());
  auto since_midnight = now - floor<days>(now);
  return static_cast<std::uint32_t>(since_midnight.count());
}

RandomGenerator& Random() {
  static RandomGenerator generator;
  return generator;
}

}  // namespace app
