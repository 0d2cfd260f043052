/*
 * Sets variables in the process environment and records their names in one shared list.
 */
#include "platform/support/engine_environment.h"

#include <glib.h>

namespace platform::internal {
namespace {

std::vector<const char*>& Variables() {
  static std::vector<const char*> variables;
  return variables;
}

}  // namespace

void SetForEngineAlone(const char* name, const char* value) {
  g_setenv(name, value, TRUE);
  // Keeps the pointer, not a copy: the name must outlive the list.
  Variables().push_back(name);
}

const std::vector<const char*>& EngineAloneVariables() { return Variables(); }

}  // namespace platform::internal
