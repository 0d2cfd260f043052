// The remark file: one remark per line, Windows-1251 bytes taken as they are.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/text.h"

namespace dialogs {

// A remark longer than this is cut to its first MaxRemarkLength bytes.
inline constexpr std::size_t MaxRemarkLength = 4095;

// Splits the file's bytes into remarks. A line ends at CR, LF or CR LF; a line
// end at the very end adds no empty remark; a NUL byte ends the text. Nothing
// is trimmed or dropped: empty lines, blanks and duplicates all stay.
std::vector<platform::AnsiString> ParseRemarkList(std::string_view bytes);

}  // namespace dialogs
