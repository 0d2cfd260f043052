// The remark file's parser against a plain restatement of its rules: lines end
// at CR, LF or CR LF; a NUL ends the text; a final line end adds no remark;
// every remark is cut to its first MaxRemarkLength bytes. The file comes whole
// and in blocks of a size the input's last byte chooses, as it is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Check.h"
#include "dialogs/RemarkList.h"

namespace {

std::vector<std::string> Expected(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // text or a line start waits to become a remark
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    char c = bytes[i];
    if (c == '\0') break;
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      open = false;
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      continue;
    }
    line += c;
    open = true;
  }
  if (open) lines.push_back(line);
  for (std::string& kept : lines)
    if (kept.size() > dialogs::MaxRemarkLength) kept.resize(dialogs::MaxRemarkLength);
  return lines;
}

std::vector<std::string> ParsedInBlocks(std::string_view bytes, std::size_t block) {
  std::vector<std::string> remarks;
  dialogs::RemarkListParser parser([&](platform::AnsiString remark) { remarks.push_back(std::move(remark)); },
                                   [&](std::size_t count) {
                                     FUZZ_CHECK(count > 0);
                                     remarks.resize(remarks.size() + count);
                                   });
  for (std::size_t start = 0; start < bytes.size(); start += block)
    if (!parser.Feed(bytes.substr(start, block))) break;
  parser.Finish();
  return remarks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<platform::AnsiString> remarks = dialogs::ParseRemarkList(bytes);
  for (const platform::AnsiString& remark : remarks) {
    FUZZ_CHECK(remark.size() <= dialogs::MaxRemarkLength);
    FUZZ_CHECK(remark.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
  const std::vector<std::string> expected = Expected(bytes);
  FUZZ_CHECK(remarks == expected);
  const std::size_t block = size == 0 ? 1 : 1 + data[size - 1] % 32;
  FUZZ_CHECK(ParsedInBlocks(bytes, block) == expected);
  return 0;
}
