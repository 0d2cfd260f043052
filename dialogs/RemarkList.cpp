#include "dialogs/RemarkList.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

namespace dialogs {

namespace {

constexpr std::uint64_t Repeated(unsigned char byte) { return 0x0101010101010101u * byte; }

// The high bit of each byte of `word` that is zero, and no other bit.
constexpr std::uint64_t ZeroBytes(std::uint64_t word) {
  constexpr std::uint64_t low7 = Repeated(0x7F);
  return ~(((word & low7) + low7) | word | low7);
}

}  // namespace

bool RemarkListParser::Feed(std::string_view bytes) {
  if (ended_) return false;
  const char* next = bytes.data();
  const char* const end = next + bytes.size();
  while (next < end) {
    const char c = *next;
    if (c == '\r' || c == '\n') {
      if (in_line_) {
        EndLine();
        after_cr_ = c == '\r';
        ++next;
      }
      next = CountEmptyLines(next, end);
      continue;
    }
    if (c == '\0') {
      // The file is read as text, and text stops at its first NUL.
      ended_ = true;
      return false;
    }
    // A plain scan: find_first_of would call memchr once for every byte,
    // which more than doubles the time for a long file.
    const char* text_end = next;
    while (text_end < end && *text_end != '\r' && *text_end != '\n' && *text_end != '\0') ++text_end;
    std::size_t room = MaxRemarkLength - line_.size();
    line_.append(next, std::min(room, std::size_t(text_end - next)));
    in_line_ = true;
    after_cr_ = false;
    next = text_end;
  }
  return true;
}

const char* RemarkListParser::CountEmptyLines(const char* next, const char* end) {
  // No line is open, so every line end ends an empty line, but for the LF of
  // a CR LF: CR LF is one line end; LF CR and CR CR are two.
  std::size_t count = 0;
  bool after_cr = after_cr_;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time while all of them are line ends: a file of
    // nothing else is read at the speed of the disk, not a byte at a time.
    while (end - next >= 8) {
      std::uint64_t word;
      std::memcpy(&word, next, sizeof word);
      next += sizeof word;
      // Runs of one kind of line end cost one comparison.
      if (word == Repeated('\r')) {
        count += 8;
        after_cr = true;
        continue;
      }
      if (word == Repeated('\n')) {
        count += after_cr ? 7 : 8;
        after_cr = false;
        continue;
      }
      if (word == 0x0A0D0A0D0A0D0A0Du) {  // CR LF CR LF ..., the first byte lowest
        count += 4;
        after_cr = false;
        continue;
      }
      if (word == 0x0D0A0D0A0D0A0D0Au) {  // LF CR LF CR ...
        count += after_cr ? 4 : 5;
        after_cr = true;
        continue;
      }
      const std::uint64_t cr = ZeroBytes(word ^ Repeated('\r'));
      const std::uint64_t lf = ZeroBytes(word ^ Repeated('\n'));
      if ((cr | lf) != Repeated(0x80)) {
        next -= sizeof word;
        break;
      }
      const std::uint64_t cr_before = (cr << 8) | (after_cr ? 0x80u : 0u);
      count += std::size_t(std::popcount(cr) + std::popcount(lf & ~cr_before));
      after_cr = (cr >> 63) != 0;
    }
  }
  for (; next < end && (*next == '\r' || *next == '\n'); ++next) {
    if (*next == '\n' && after_cr) {
      after_cr = false;
    } else {
      ++count;
      after_cr = *next == '\r';
    }
  }
  after_cr_ = after_cr;
  empty_remarks_waiting_ += count;
  return next;
}

void RemarkListParser::Finish() {
  if (in_line_) EndLine();
  HandOnEmptyRemarks();
}

void RemarkListParser::EndLine() {
  HandOnEmptyRemarks();
  in_line_ = false;
  remark_(std::exchange(line_, platform::AnsiString()));
}

void RemarkListParser::HandOnEmptyRemarks() {
  if (empty_remarks_waiting_ == 0) return;
  empty_remarks_(std::exchange(empty_remarks_waiting_, 0));
}

std::vector<platform::AnsiString> ParseRemarkList(std::string_view bytes) {
  std::vector<platform::AnsiString> remarks;
  RemarkListParser parser([&](platform::AnsiString remark) { remarks.push_back(std::move(remark)); },
                          [&](std::size_t count) { remarks.resize(remarks.size() + count); });
  parser.Feed(bytes);
  parser.Finish();
  return remarks;
}

}  // namespace dialogs
