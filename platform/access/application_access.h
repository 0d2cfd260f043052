// The application object's internals, for the layer's own sources.
#pragma once

#include "platform/application.h"

namespace platform::internal {

class StartUpTurns;

struct ApplicationAccess {
  static StartUpTurns& Turns(Application& application) noexcept { return *application.start_up_turns_; }
};

}  // namespace platform::internal
