#include "platform/support/one_line_text.h"

namespace platform::internal {
namespace {

// Breaks a line or spaces words: shown as a space.
bool IsBreak(gunichar c) noexcept {
  GUnicodeType type = g_unichar_type(c);
  return c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
         type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR || type == G_UNICODE_SPACE_SEPARATOR;
}

// One character of a site's text, read with what it stands for: a byte
// that begins no valid character stands for the replacement character, and
// the reading goes on at the next byte.
struct Character {
  gunichar code;
  const char* at;    // its bytes, up to `next`
  const char* next;
  bool replaced() const noexcept { return code == 0xFFFD && next == at + 1; }
  // Its bytes, or U+FFFD's for a byte that is no character.
  void AppendTo(std::string& out) const {
    if (replaced()) out += "\uFFFD";
    else out.append(at, next - at);
  }
};

Character Read(const char* p, const char* end) noexcept {
  gunichar c = g_utf8_get_char_validated(p, end - p);
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {0xFFFD, p, p + 1};
  return {c, p, g_utf8_next_char(p)};
}

}  // namespace

bool IsInvisibleCharacter(gunichar c) noexcept {
  GUnicodeType type = g_unichar_type(c);
  return type == G_UNICODE_CONTROL || type == G_UNICODE_FORMAT || type == G_UNICODE_LINE_SEPARATOR ||
         type == G_UNICODE_PARAGRAPH_SEPARATOR;
}

std::string OneLineText(std::string_view text, std::size_t longest) {
  // Read only as far as needed: the text may be an address of megabytes.
  std::string line;
  std::size_t characters = 0;
  bool space = false;  // a space is owed before the next visible character
  bool cut = false;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    const Character read = Read(p, end);
    const gunichar c = read.code;
    p = read.next;
    if (IsBreak(c)) {
      space = !line.empty();
      continue;
    }
    if (IsInvisibleCharacter(c)) continue;
    if (characters + (space ? 1 : 0) + 1 > longest) {
      cut = true;
      break;
    }
    if (space) {
      line += ' ';
      ++characters;
      space = false;
    }
    read.AppendTo(line);
    ++characters;
  }
  if (cut && longest > 0) {
    // Room for the mark: the last character gives way to it.
    while (characters >= longest && !line.empty()) {
      const char* last = g_utf8_find_prev_char(line.c_str(), line.c_str() + line.size());
      line.erase(last - line.c_str());
      --characters;
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += "…";
  }
  return line;
}

std::string MessageText(std::string_view text, std::size_t longest, std::size_t most_lines) {
  // Read only as far as needed: a page may pass megabytes.
  std::string shown;
  std::size_t characters = 0;
  std::size_t lines = 1;
  bool cut = false;
  const char* end = text.data() + text.size();
  for (const char* p = text.data(); p < end;) {
    const Character read = Read(p, end);
    gunichar c = read.code;
    p = read.next;
    GUnicodeType type = g_unichar_type(c);
    bool line_break = c == '\n' || c == '\r' || c == '\v' || c == '\f' || c == 0x85 ||
                      type == G_UNICODE_LINE_SEPARATOR || type == G_UNICODE_PARAGRAPH_SEPARATOR;
    if (c == '\r' && p < end && *p == '\n') ++p;
    if (c == '\t') c = ' ';
    else if (!line_break && IsInvisibleCharacter(c)) continue;
    if (characters + 1 > longest || (line_break && lines + 1 > most_lines)) {
      cut = true;
      break;
    }
    ++characters;
    if (line_break) {
      shown += '\n';
      ++lines;
    } else if (c == ' ') {
      shown += ' ';  // a tab's too
    } else {
      read.AppendTo(shown);
    }
  }
  if (cut) {
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\n')) shown.pop_back();
    // Room for the mark: the last character gives way to it.
    if (!shown.empty() && static_cast<std::size_t>(g_utf8_strlen(shown.c_str(), -1)) >= longest)
      shown.erase(g_utf8_find_prev_char(shown.c_str(), shown.c_str() + shown.size()) - shown.c_str());
    shown += "…";
  }
  return shown;
}

}  // namespace platform::internal
