// The title of a window a page opened: the page's own title, then the site
// its page comes from. The page chooses its title and may go anywhere, even
// to another site that asks for a password; the site in the title bar is the
// part the page cannot choose. Layer-internal.
#pragma once

#include <string>
#include <string_view>

namespace platform::internal {

// Where the page at `address` comes from, as the user reads it: the host
// (a name in its own letters unless they mix scripts, as a look-alike name
// does; an IPv6 host in brackets) with a port that is not the scheme's
// usual one, its end kept when it is very long; "файл на этом компьютере"
// for a local file; empty for an address that names no site.
std::string ShownSite(std::string_view address);

// The page's title as one line of plain text of a bounded length, then the
// site: «Выбор сотрудника — intranet.example». Either alone when the other is
// empty.
std::string PageWindowTitle(std::string_view page_title, std::string_view site);

}  // namespace platform::internal
