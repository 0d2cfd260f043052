#include "platform/string_list.h"

#include <new>
#include <string>

#include "platform/errors.h"

namespace platform {

const AnsiString& StringList::operator[](std::size_t index) const {
  if (index >= lines_.size()) throw EListError(ListIndexMessage(index));
  return lines_[index];
}

void StringList::Add(AnsiString line) {
  if (lines_.size() >= capacity_) throw EListError("Unable to insert a line"_a);
  try {
    lines_.push_back(std::move(line));
  } catch (const std::bad_alloc&) {
    // Memory runs out as the list's own limit does.
    throw EListError("Unable to insert a line"_a);
  }
}

}  // namespace platform
