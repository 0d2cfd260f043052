// An ordered list of lines that is never shown, with the capacity of a list
// control: it refuses lines past that, as a system list refuses them.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "platform/object.h"
#include "platform/text.h"

namespace platform {

namespace internal {
struct StringListAccess;
}  // namespace internal

class StringList : public Object {
 public:
  // As many lines as a list control's item indices can address.
  static constexpr std::size_t DefaultCapacity = std::numeric_limits<int>::max();

  explicit StringList(std::string_view name, std::size_t capacity = DefaultCapacity)
      : Object(name), capacity_(capacity) {}

  std::size_t Count() const noexcept { return count_; }
  // Throws EListError "List index out of bounds (%d)".
  const AnsiString& operator[](std::size_t index) const;
  // Throws EListError "Unable to insert a line" once the list is full.
  void Add(AnsiString line);
  // Adds `count` empty lines, as that many Add("") calls would: when the list
  // fills up on the way, the lines that fitted stay and it throws.
  void AddEmpty(std::size_t count);
  void Clear() noexcept;
  // Every line in order, the empty ones included.
  std::vector<AnsiString> Lines() const;

 private:
  // Tests give a list a smaller capacity through platform/testing.h.
  friend struct internal::StringListAccess;
  std::size_t capacity_;
  std::size_t count_ = 0;
  // Only lines with text are objects, each kept with its index; the indices
  // between them are empty lines. A file of line ends alone is millions of
  // empty lines at one byte each, which an object per line would multiply.
  std::vector<AnsiString> texts_;
  std::vector<std::size_t> text_indices_;
};

}  // namespace platform
