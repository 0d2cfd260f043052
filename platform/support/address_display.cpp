#include "platform/support/address_display.h"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "platform/support/gobject_ptr.h"
#include "platform/text.h"

namespace platform::internal {
namespace {

// A name longer than DNS allows is no host the engine resolves: shown as it is.
constexpr std::size_t LongestHost = 253;

bool InCodePage(gunichar c) noexcept { return c < 0x80 || WideCharToAnsi(c) != DefaultAnsiChar; }

bool Fits(gunichar c, ShownCharacters characters) noexcept {
  return characters == ShownCharacters::Unicode || InCodePage(c);
}

// Characters that read as the punctuation that divides an address, or that
// show nothing: decoded, they would make the address seem to have its host,
// path or query elsewhere.
constexpr gunichar LookAlikes[] = {
    // '/' and '\'
    0x0337, 0x0338, 0x1735, 0x2044, 0x2215, 0x2216, 0x2571, 0x2572, 0x29F5, 0x29F8, 0x29F9, 0x2F03, 0x3033, 0x30CE,
    0x4E3F, 0xFE68, 0xFF0F, 0xFF3C,
    // '.'
    0x00B7, 0x0589, 0x06D4, 0x0701, 0x0702, 0x2024, 0x2025, 0x2026, 0x2E3C, 0x3002, 0xA4F8, 0xA60E, 0xFE52, 0xFF0E,
    0xFF61,
    // '?'
    0x0242, 0x0294, 0x037E, 0x061F, 0x097D, 0x2047, 0x2048, 0x2049, 0xFE56, 0xFF1F,
    // '#', '%', '@', ':', '=', '&'
    0x266F, 0xFE5F, 0xFF03, 0x066A, 0xFE6A, 0xFF05, 0xFE6B, 0xFF20, 0x2236, 0xFE55, 0xFF1A, 0xFE66, 0xFF1D, 0xFE60,
    0xFF06,
    // blank letters and the replacement character
    0x115F, 0x1160, 0x2800, 0x3164, 0xFFA0, 0xFFFC, 0xFFFD};

bool IsLookAlike(gunichar c) noexcept {
  return std::find(std::begin(LookAlikes), std::end(LookAlikes), c) != std::end(LookAlikes);
}

// Characters that show nothing yet are no format characters to the toolkit.
bool IsIgnorable(gunichar c) noexcept {
  return c == 0x034F || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0xFE00 && c <= 0xFE0F) ||
         (c >= 0xE0000 && c <= 0xE0FFF);
}

bool IsMark(GUnicodeType type) noexcept {
  return type == G_UNICODE_NON_SPACING_MARK || type == G_UNICODE_SPACING_MARK || type == G_UNICODE_ENCLOSING_MARK;
}

int HexDigit(char c) noexcept {
  // Upper case only: the engine writes its escapes so, and one in lower case
  // decoded and encoded again by the engine would name another address.
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The byte of the escape at `at`, or -1.
int EscapedByte(std::string_view text, std::size_t at) noexcept {
  if (at + 2 >= text.size() || text[at] != '%') return -1;
  int high = HexDigit(text[at + 1]), low = HexDigit(text[at + 2]);
  return high < 0 || low < 0 ? -1 : high * 16 + low;
}

// The character that the escapes at `at` spell in UTF-8 and how many escapes
// it takes, or 0 escapes: no valid sequence, an overlong form or a surrogate.
std::pair<gunichar, std::size_t> DecodeEscapes(std::string_view text, std::size_t at) noexcept {
  const int lead = EscapedByte(text, at);
  std::size_t length = 0;
  gunichar c = 0;
  int low = 0x80, high = 0xBF;  // the bounds of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, c = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, c = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, c = lead & 0x07;
  else return {0, 0};
  if (lead == 0xE0) low = 0xA0;
  if (lead == 0xED) high = 0x9F;
  if (lead == 0xF0) low = 0x90;
  if (lead == 0xF4) high = 0x8F;
  for (std::size_t k = 1; k < length; ++k) {
    const int byte = EscapedByte(text, at + 3 * k);
    if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return {0, 0};
    c = (c << 6) | (byte & 0x3F);
  }
  return {c, length};
}

// The path, query and fragment with their readable escapes decoded.
std::string DecodedTail(std::string_view tail, ShownCharacters characters) {
  std::string shown;
  shown.reserve(tail.size());
  bool after_decoded_letter = false;
  for (std::size_t at = 0; at < tail.size();) {
    auto [c, escapes] = tail[at] == '%' ? DecodeEscapes(tail, at) : std::pair<gunichar, std::size_t>{0, 0};
    // A mark combines with the character before it: only with one that was
    // itself decoded, never with the address's own '/' or '.'.
    if (escapes && ShownDecoded(c, characters) && (!IsMark(g_unichar_type(c)) || after_decoded_letter)) {
      char bytes[6];
      shown.append(bytes, g_unichar_to_utf8(c, bytes));
      after_decoded_letter = !IsMark(g_unichar_type(c));
      at += 3 * escapes;
      continue;
    }
    // An escape that stays, or a character of the address's own, as it is.
    const std::size_t length = escapes ? 3 : 1;
    shown.append(tail.substr(at, length));
    after_decoded_letter = false;
    at += length;
  }
  return shown;
}

enum class Script { None, Latin, Cyrillic, Other };

// Cyrillic letters that read as Latin ones in the usual fonts.
constexpr std::u32string_view LatinLookingCyrillic = U"авгеёзкмнопрстухьѕіїјԁһӏԛԝүѵҽ";

// Top-level domains written in Cyrillic: under them a Cyrillic name is what
// is expected, and no Latin site can be taken for it.
constexpr std::array<std::u32string_view, 15> CyrillicTopLevelDomains = {
    U"рф", U"рус", U"москва", U"дети", U"онлайн", U"сайт", U"орг", U"ком",
    U"укр", U"бел", U"срб", U"мкд", U"қаз", U"мон", U"бг"};

std::u32string ToCodePoints(std::string_view utf8) {
  std::u32string result;
  const char* end = utf8.data() + utf8.size();
  for (const char* p = utf8.data(); p < end; p = g_utf8_next_char(p)) result += g_utf8_get_char(p);
  return result;
}

// The one script of a label's letters, digits and hyphens going with any.
Script ScriptOf(std::u32string_view label) {
  Script script = Script::None;
  for (char32_t c : label) {
    if ((c >= '0' && c <= '9') || c == '-') continue;
    GUnicodeScript found = g_unichar_get_script(c);
    Script own = found == G_UNICODE_SCRIPT_LATIN && g_unichar_isalpha(c)      ? Script::Latin
                 : found == G_UNICODE_SCRIPT_CYRILLIC && g_unichar_isalpha(c) ? Script::Cyrillic
                                                                              : Script::Other;
    if (own == Script::Other || (script != Script::None && own != script)) return Script::Other;
    script = own;
  }
  return script;
}

bool ReadsAsLatin(std::u32string_view label) {
  return std::all_of(label.begin(), label.end(), [](char32_t c) {
    return (c >= '0' && c <= '9') || c == '-' || LatinLookingCyrillic.find(c) != std::u32string_view::npos;
  });
}

bool StartsEncodedLabel(std::string_view host, std::size_t at) {
  return host.size() >= at + 4 && g_ascii_strncasecmp(host.data() + at, "xn--", 4) == 0;
}

bool HasEncodedLabel(std::string_view host) {
  for (std::size_t at = 0;; ++at) {
    if (StartsEncodedLabel(host, at)) return true;
    at = host.find('.', at);
    if (at == std::string_view::npos) return false;
  }
}

}  // namespace

bool ShownDecoded(gunichar c, ShownCharacters characters) noexcept {
  if (c < 0x80 || !Fits(c, characters)) return false;
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return false;
    default:
      return !IsLookAlike(c) && !IsIgnorable(c);
  }
}

// The aim is that no shown name can be taken for another site's. A label of
// one script cannot hide a letter of another among its own (the Cyrillic «а»
// of «pаypal»); a Cyrillic label whose letters all look Latin («сосо»,
// «аррӏе») would read as a Latin site's name, except under a Cyrillic
// top-level domain, where nobody expects a Latin one. Other scripts keep
// their punycode: their look-alikes are not known here. The whole name is
// shown in Unicode or none of it, for half a readable name invites reading
// the rest as trusted.
std::string ShownHost(std::string_view host, ShownCharacters characters) {
  const std::string as_is(host);
  if (host.empty() || host.size() > LongestHost || !HasEncodedLabel(host)) return as_is;
  // The engine names a host in ASCII letters, digits and punctuation; past
  // a NUL the toolkit's functions would not even see the rest.
  for (char c : host)
    if (c <= ' ' || c >= 0x7F) return as_is;
  GCharPtr unicode(g_hostname_to_unicode(as_is.c_str()));
  if (!unicode) return as_is;
  // The engine must encode the shown name into this very host again, or
  // choosing it from the history would go elsewhere.
  GCharPtr again(g_hostname_to_ascii(unicode.get()));
  if (!again || g_ascii_strcasecmp(again.get(), as_is.c_str()) != 0) return as_is;

  std::vector<std::u32string> labels;
  std::u32string all = ToCodePoints(unicode.get());
  for (std::size_t at = 0;;) {
    std::size_t dot = all.find(U'.', at);
    labels.push_back(all.substr(at, dot == std::u32string::npos ? std::u32string::npos : dot - at));
    if (dot == std::u32string::npos) break;
    at = dot + 1;
  }
  if (labels.size() > 1 && labels.back().empty()) labels.pop_back();  // "host." names the root
  const std::u32string& top = labels.back();
  const bool cyrillic_top = std::find(CyrillicTopLevelDomains.begin(), CyrillicTopLevelDomains.end(), top) !=
                            CyrillicTopLevelDomains.end();
  for (const std::u32string& label : labels) {
    for (char32_t c : label)
      if (!Fits(c, characters)) return as_is;
    Script script = ScriptOf(label);
    if (script == Script::Other) return as_is;
    if (script == Script::Cyrillic && !cyrillic_top && ReadsAsLatin(label)) return as_is;
  }
  return unicode.get();
}

std::string ShownAddress(std::string_view address, ShownCharacters characters) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon > 5) return std::string(address);
  const std::string_view scheme = address.substr(0, colon);
  bool shown_scheme = false;
  for (const char* known : {"http", "https", "file"})
    if (scheme.size() == std::char_traits<char>::length(known) &&
        g_ascii_strncasecmp(scheme.data(), known, scheme.size()) == 0)
      shown_scheme = true;
  if (!shown_scheme || address.substr(colon + 1, 2) != "//") return std::string(address);

  // scheme://userinfo@host:port, then the path, query and fragment.
  const std::size_t authority = colon + 3;
  const std::size_t tail = std::min(address.find_first_of("/?#", authority), address.size());
  const std::string_view server = address.substr(authority, tail - authority);
  const std::size_t at_sign = server.rfind('@');
  const std::size_t host_start = at_sign == std::string_view::npos ? 0 : at_sign + 1;
  std::string_view host = server.substr(host_start);
  std::string_view port;
  if (!host.empty() && host.front() != '[') {
    const std::size_t port_colon = host.find(':');
    if (port_colon != std::string_view::npos) {
      port = host.substr(port_colon);
      host = host.substr(0, port_colon);
    }
  }
  std::string shown(address.substr(0, authority + host_start));
  shown += host.empty() || host.front() == '[' ? std::string(host) : ShownHost(host, characters);
  shown += port;
  shown += DecodedTail(address.substr(tail), characters);
  return shown;
}

}  // namespace platform::internal
