// The remark file: one remark per line, Windows-1251 bytes taken as they are.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace dialogs {

// A remark longer than this is cut to its first MaxRemarkLength bytes.
inline constexpr std::size_t MaxRemarkLength = 4095;

// Splits the file's bytes into remarks as they arrive, block by block. A line
// ends at CR, LF or CR LF (a CR LF split between two blocks included); a line
// end at the very end adds no empty remark; a NUL byte ends the text. Nothing
// is trimmed or dropped: empty lines, blanks and duplicates all stay.
//
// Remarks are handed on in file order. Consecutive empty ones come as their
// count: a file of nothing but line ends is millions of empty remarks, which
// cost nothing to keep when nobody makes an object of each. At most one line
// (cut to MaxRemarkLength) is held here at any time.
class RemarkListParser {
 public:
  using RemarkSink = std::function<void(platform::AnsiString remark)>;
  using EmptyRemarksSink = std::function<void(std::size_t count)>;

  RemarkListParser(RemarkSink remark, EmptyRemarksSink empty_remarks)
      : remark_(std::move(remark)), empty_remarks_(std::move(empty_remarks)) {}

  // The next bytes of the file. False once a NUL has ended the text: the rest
  // of the file need not be read.
  bool Feed(std::string_view bytes);
  // The file has ended: the text after the last line end, if any, becomes the
  // last remark, and empty remarks still counted are handed on.
  void Finish();

 private:
  // Hands on the open line as a remark.
  void EndLine();
  // Counts the empty lines in the run of line ends from `next`, while no line
  // is open; returns the end of the run.
  const char* CountEmptyLines(const char* next, const char* end);
  void HandOnEmptyRemarks();

  RemarkSink remark_;
  EmptyRemarksSink empty_remarks_;
  platform::AnsiString line_;
  bool in_line_ = false;   // text has come since the last line end
  bool after_cr_ = false;  // the last byte was a CR, so an LF now ends nothing
  bool ended_ = false;     // a NUL has come
  std::size_t empty_remarks_waiting_ = 0;
};

// The remarks of a whole file's bytes.
std::vector<platform::AnsiString> ParseRemarkList(std::string_view bytes);

}  // namespace dialogs
