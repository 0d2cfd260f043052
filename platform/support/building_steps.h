// The layer's building steps: a control made or placed, a block of a file
// read. Whatever the application sets to listen is told of each (while the
// program starts, its start-up turns: platform/web/start_up_turns.h); with
// no listener a step costs the test of a pointer.
#pragma once

namespace platform::internal {

class BuildingStepListener {
 public:
  virtual void Step() = 0;

 protected:
  ~BuildingStepListener() = default;
};

// Null: nobody listens.
void SetBuildingStepListener(BuildingStepListener* listener) noexcept;
void BuildingStep();

}  // namespace platform::internal
