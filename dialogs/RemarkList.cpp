#include "dialogs/RemarkList.h"

namespace dialogs {

std::vector<platform::AnsiString> ParseRemarkList(std::string_view bytes) {
  // The file is read as text, and text stops at its first NUL.
  if (std::size_t nul = bytes.find('\0'); nul != std::string_view::npos) bytes = bytes.substr(0, nul);

  std::vector<platform::AnsiString> remarks;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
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
