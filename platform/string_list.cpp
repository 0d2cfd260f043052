/*
 * Keeps a long list cheaply by storing only the lines with text, each paired with its index in two
 * parallel vectors, while a bare count covers the empty ones. Lines are only ever appended, so the
 * indices stay in ascending order, which the binary search in lookup relies on.
 */
#include "platform/string_list.h"

#include <algorithm>
#include <new>
#include <string>

#include "platform/errors.h"

namespace platform {
namespace {

[[noreturn]] void ThrowFull() { throw EListError("Unable to insert a line"_a); }

}  // namespace

const AnsiString& StringList::operator[](std::size_t index) const {
  static const AnsiString empty;
  if (index >= count_) throw EListError(ListIndexMessage(index));
  auto found = std::lower_bound(text_indices_.begin(), text_indices_.end(), index);
  if (found == text_indices_.end() || *found != index) return empty;
  return texts_[std::size_t(found - text_indices_.begin())];
}

void StringList::Add(AnsiString line) {
  if (line.empty()) return AddEmpty(1);
  if (count_ >= capacity_) ThrowFull();
  try {
    texts_.push_back(std::move(line));
    try {
      // Both vectors must stay equally long, so a failure here takes the text back out.
      text_indices_.push_back(count_);
    } catch (...) {
      texts_.pop_back();
      throw;
    }
  } catch (const std::bad_alloc&) {
    // Memory runs out as the list's own limit does.
    ThrowFull();
  }
  ++count_;
}

void StringList::AddEmpty(std::size_t count) {
  std::size_t room = count_ < capacity_ ? capacity_ - count_ : 0;
  // With 8 lines in a capacity of 10, adding 5 stops at 10 and then throws.
  count_ += std::min(count, room);
  if (count > room) ThrowFull();
}

void StringList::Clear() noexcept {
  count_ = 0;
  texts_.clear();
  text_indices_.clear();
}

std::vector<AnsiString> StringList::Lines() const {
  std::vector<AnsiString> lines(count_);
  for (std::size_t i = 0; i < texts_.size(); ++i) lines[text_indices_[i]] = texts_[i];
  return lines;
}

}  // namespace platform
