// Variables the program sets in its own environment for the page engine's
// processes alone, which inherit it when they start. Another program the
// program starts (a copy by New window, a desktop's handler) is started
// without them. Layer-internal.
#pragma once

#include <vector>

namespace platform::internal {

// Sets the variable, replacing any value, and counts it among them.
void SetForEngineAlone(const char* name, const char* value);
const std::vector<const char*>& EngineAloneVariables();

}  // namespace platform::internal
