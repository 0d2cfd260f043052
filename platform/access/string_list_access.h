// A string list's capacity, for the tests' interface: a list that fills up
// after a few lines stands for a list control that has run out of room.
#pragma once

#include <cstddef>

#include "platform/string_list.h"

namespace platform {
namespace internal {

struct StringListAccess {
  static void SetCapacity(StringList& list, std::size_t capacity) noexcept { list.capacity_ = capacity; }
};

}  // namespace internal

inline void SetCapacity(StringList& list, std::size_t capacity) noexcept {
  internal::StringListAccess::SetCapacity(list, capacity);
}

}  // namespace platform
