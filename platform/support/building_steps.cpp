/*
 * Passes each step to the listener set last, through one pointer that owns nothing.
 */
#include "platform/support/building_steps.h"

namespace platform::internal {
namespace {

BuildingStepListener* listener = nullptr;

}  // namespace

void SetBuildingStepListener(BuildingStepListener* to) noexcept { listener = to; }

void BuildingStep() {
  if (listener) listener->Step();
}

}  // namespace platform::internal
