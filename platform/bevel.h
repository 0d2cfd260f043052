// A lowered box frame: a one-pixel shadow line along the top and left edges
// and a highlight line along the bottom and right, around other controls.
#pragma once

#include "platform/control.h"

namespace platform {

class Bevel : public Control {
 public:
  explicit Bevel(std::string_view name);
};

}  // namespace platform
