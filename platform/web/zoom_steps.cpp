#include "platform/web/zoom_steps.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace platform::internal {
namespace {

constexpr std::array<double, 14> Levels = {0.30, 0.50, 0.67, 0.80, 0.90, 1.00, 1.10,
                                           1.20, 1.33, 1.50, 1.70, 2.00, 2.40, 3.00};
// Levels closer than this count as the same rung: the engine hands back the
// level as a double that went through its own arithmetic.
constexpr double Tolerance = 0.005;

}  // namespace

double SteppedZoom(double level, int steps) {
  if (!std::isfinite(level)) return 1.0;
  for (; steps > 0; --steps) {
    auto above = std::find_if(Levels.begin(), Levels.end(), [&](double rung) { return rung > level + Tolerance; });
    level = above == Levels.end() ? Levels.back() : *above;
  }
  for (; steps < 0; ++steps) {
    auto below = std::find_if(Levels.rbegin(), Levels.rend(), [&](double rung) { return rung < level - Tolerance; });
    level = below == Levels.rend() ? Levels.front() : *below;
  }
  return std::clamp(level, MinimumZoom, MaximumZoom);
}

}  // namespace platform::internal
