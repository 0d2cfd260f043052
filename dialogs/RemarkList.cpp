#include "dialogs/RemarkList.h"

#include <algorithm>

namespace dialogs {

std::vector<platform::AnsiString> ParseRemarkList(std::string_view bytes) {
  // The file is read as text, and text stops at its first NUL.
  if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);

  std::vector<platform::AnsiString> remarks;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // A plain scan: find_first_of would call memchr once for every byte,
    // which more than doubles the time for a long file.
    auto line_end = std::find_if(bytes.begin() + start, bytes.end(), [](char c) { return c == '\r' || c == '\n'; });
    std::size_t end = line_end == bytes.end() ? std::string_view::npos : std::size_t(line_end - bytes.begin());
    std::size_t next = bytes.size();
    if (end == std::string_view::npos) {
      end = bytes.size();
    } else {
      next = end + 1;
      // CR LF is one line end; LF CR and CR CR are two.
      if (bytes[end] == '\r' && next < bytes.size() && bytes[next] == '\n') ++next;
    }
    std::string_view line = bytes.substr(start, end - start);
    remarks.emplace_back(line.substr(0, MaxRemarkLength));
    start = next;
  }
  return remarks;
}

}  // namespace dialogs
