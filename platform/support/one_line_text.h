// Text a site chooses (a sign-in realm, a host name, a certificate's names, a
// file name, an address) as the program's own windows show it: one line of
// plain text of a bounded length, so that the site can neither write lines
// of its own in the program's window, nor reorder what is shown with
// direction controls, nor make the window larger than its design.
#pragma once

#include <glib.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::internal {

// Characters that show nothing of their own but act on the text around
// them: controls, format characters (among them the direction marks,
// embeddings, overrides and isolates, U+061C, U+200E/F, U+202A-202E,
// U+2066-2069, and the zero-width joiners), line and paragraph separators.
bool IsInvisibleCharacter(gunichar c) noexcept;

// The text made valid UTF-8; tabs, line breaks and separators become a space
// and runs of spaces one; the other invisible characters go; blanks at the
// ends go; and at most `longest` characters are kept, a cut one ending in
// «…».
std::string OneLineText(std::string_view text, std::size_t longest);

// A page's message of several lines (an alert's text): its own line breaks
// kept (a line or paragraph separator is one too, "\r\n" one break), a tab
// a space, the other invisible characters gone, made valid UTF-8, and at
// most `longest` characters on at most `most_lines` lines kept, a cut one
// ending in «…».
std::string MessageText(std::string_view text, std::size_t longest, std::size_t most_lines);

}  // namespace platform::internal
