// A borderless panel without caption that holds controls at designed boxes.
#pragma once

#include "platform/control.h"

namespace platform {

class Panel : public Container {
 public:
  explicit Panel(std::string_view name);
};

}  // namespace platform
