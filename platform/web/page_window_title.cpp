#include "platform/web/page_window_title.h"

#include <glib.h>

#include "platform/support/address_display.h"
#include "platform/support/one_line_text.h"

namespace platform::internal {
namespace {

// The page's part is cut well before a title bar of the usual width is full,
// so that the site after it is still seen: window managers cut a long title
// at its end.
constexpr glong LongestPageTitle = 80;
// The longest host is 253 characters; its end names the site.
constexpr glong LongestSite = 80;

// One line of plain text; a cut keeps the end, which names the site.
std::string BoundedSite(const std::string& site) {
  std::string plain = OneLineText(site, static_cast<std::size_t>(g_utf8_strlen(site.c_str(), -1)) + 1);
  glong length = g_utf8_strlen(plain.c_str(), -1);
  if (length <= LongestSite) return plain;
  const char* kept = g_utf8_offset_to_pointer(plain.c_str(), length - (LongestSite - 1));
  return "…" + std::string(kept);
}

int UsualPort(const char* scheme) {
  if (g_ascii_strcasecmp(scheme, "http") == 0) return 80;
  if (g_ascii_strcasecmp(scheme, "https") == 0) return 443;
  return -1;
}

}  // namespace

std::string ShownSite(std::string_view address) {
  std::string text(address);
  g_autoptr(GUri) uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NON_DNS, nullptr);
  if (!uri) return "";
  const char* scheme = g_uri_get_scheme(uri);
  // A blob: address holds the address of the page that made it.
  if (g_ascii_strcasecmp(scheme, "blob") == 0) return ShownSite(g_uri_get_path(uri));
  if (g_ascii_strcasecmp(scheme, "file") == 0) return "файл на этом компьютере";
  const char* host = g_uri_get_host(uri);
  if (!host || !*host) return "";
  std::string site = std::string(host).find(':') != std::string::npos ? "[" + std::string(host) + "]"
                                                                       : ShownHost(host, ShownCharacters::Unicode);
  int port = g_uri_get_port(uri);
  if (port > 0 && port != UsualPort(scheme)) site += ":" + std::to_string(port);
  return BoundedSite(site);
}

std::string PageWindowTitle(std::string_view page_title, std::string_view site) {
  // As before: each invisible character (a line break, a direction mark)
  // stands as a space, so that the page can neither write a second line nor
  // turn its text around.
  std::string plain;
  glong kept = 0;
  bool cut = false;
  std::string title(page_title);
  for (const char* at = title.c_str(); *at; at = g_utf8_next_char(at)) {
    gunichar c = g_utf8_get_char_validated(at, -1);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
    if (kept == LongestPageTitle) {
      cut = true;
      break;
    }
    if (IsInvisibleCharacter(c)) c = ' ';
    char bytes[6];
    plain.append(bytes, g_unichar_to_utf8(c, bytes));
    ++kept;
  }
  if (cut) {
    plain.erase(g_utf8_offset_to_pointer(plain.c_str(), LongestPageTitle - 1) - plain.c_str());
    plain += "…";
  }
  if (site.empty()) return plain;
  if (plain.find_first_not_of(' ') == std::string::npos) return std::string(site);
  return plain + " — " + std::string(site);
}

}  // namespace platform::internal
