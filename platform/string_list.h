// An ordered list of lines that is never shown, with the capacity of a list
// control: it refuses lines past that, as a system list refuses them.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "platform/object.h"
#include "platform/text.h"

namespace platform {

class StringList : public Object {
 public:
  // As many lines as a list control's item indices can address.
  static constexpr std::size_t DefaultCapacity = std::numeric_limits<int>::max();

  explicit StringList(std::string_view name, std::size_t capacity = DefaultCapacity)
      : Object(name), capacity_(capacity) {}

  std::size_t Count() const noexcept { return lines_.size(); }
  // Throws EListError "List index out of bounds (%d)".
  const AnsiString& operator[](std::size_t index) const;
  // Throws EListError "Unable to insert a line" once the list is full.
  void Add(AnsiString line);
  void Clear() noexcept { lines_.clear(); }
  const std::vector<AnsiString>& Lines() const noexcept { return lines_; }

  void SetCapacity(std::size_t capacity) noexcept { capacity_ = capacity; }
  std::size_t Capacity() const noexcept { return capacity_; }

 private:
  std::size_t capacity_;
  std::vector<AnsiString> lines_;
};

}  // namespace platform
