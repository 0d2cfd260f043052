// An address as the program shows it to the user, not as the engine loads it.
// The engine reports a Cyrillic path percent-encoded (/%D0%9F%D1%80...) and a
// Cyrillic host in punycode (xn--...), which the user who typed them cannot
// read back. The shown form decodes what can be read safely and keeps the rest
// as it was, so that an address can never look like another one: nothing
// decoded is ASCII, a direction control, an invisible or space-like
// character, or a look-alike of '/', '.', '?', '#' that would move the host,
// path or query where they seem to be; and a host is shown in Unicode only
// when its letters cannot pass for another site's name.
//
// The shown form is for showing only: navigation, comparisons and copies use
// the engine's address. It also loads the same address again when the user
// chooses it from the address history: only escapes written with upper-case
// digits, as the engine writes them, are decoded, and a host only when the
// engine's encoding of the shown name gives back its punycode.
#pragma once

#include <glib.h>

#include <string>
#include <string_view>

namespace platform::internal {

// Which characters the text the address is shown in can hold.
enum class ShownCharacters {
  Unicode,   // a page the engine shows, or a toolkit text
  CodePage,  // a text of the program's, in Windows-1251: a character the code
             // page lacks would turn into '?' and name another address
};

// The shown form of an http, https or file address; any other address, or a
// text that is no address, as it is. Linear in the address's length.
std::string ShownAddress(std::string_view address, ShownCharacters characters);

// The shown form of a host name as the engine names it (ASCII, punycode
// labels): in Unicode where each label is of one script, Latin or Cyrillic,
// and no Cyrillic label is made only of letters that read as Latin ones
// unless the top-level domain is itself Cyrillic. Else as it is.
std::string ShownHost(std::string_view host, ShownCharacters characters);

// Whether a decoded character of an address's path, query or fragment may be
// shown as itself.
bool ShownDecoded(gunichar c, ShownCharacters characters) noexcept;

}  // namespace platform::internal
