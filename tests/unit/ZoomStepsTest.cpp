// The zoom ladder: where a step up or down from any level lands.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/web/zoom_steps.h"

namespace {

using platform::internal::SteppedZoom;

struct StepCase {
  double level;
  int steps;
  double expected;
};

TEST(ZoomStepsTest, StepsLandOnTheLadderAndHoldAtItsEnds) {
  const StepCase cases[] = {
      {1.00, +1, 1.10}, {1.00, -1, 0.90}, {1.00, +3, 1.33}, {1.00, -5, 0.30},
      // The engine's level after its own arithmetic counts as the rung.
      {1.0999, +1, 1.20}, {1.1001, -1, 1.00},
      // Between two rungs: the next one in the direction asked.
      {1.05, +1, 1.10}, {1.05, -1, 1.00},
      // The ends hold, and a level beyond them comes back onto the ladder.
      {3.00, +1, 3.00}, {0.30, -1, 0.30}, {5.00, -1, 3.00}, {0.10, +1, 0.30}, {5.00, +1, 3.00},
      {1.50, 0, 1.50},
  };
  for (const StepCase& c : cases)
    EXPECT_NEAR(SteppedZoom(c.level, c.steps), c.expected, 1e-9) << c.level << " by " << c.steps;
  EXPECT_EQ(SteppedZoom(std::numeric_limits<double>::quiet_NaN(), +1), 1.0);
}

}  // namespace
