// The root of everything that can send an event: forms, controls, menu items.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class Object {
 public:
  explicit Object(std::string_view name) : name_(name) {}
  virtual ~Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // The designer's name ("GoButton", "File1"): the widget name for the
  // stylesheet, and the accessible name where there is no caption.
  const std::string& Name() const noexcept { return name_; }

 private:
  std::string name_;
};

}  // namespace platform
