// The toolkit's and the engine's own texts (file chooser, print dialog,
// message box buttons) in Russian whatever the user's locale.
#pragma once

namespace platform::internal {

// Sets up the environment so that every message catalogue the process and
// the engine's child processes read is the Russian one. Must run before the
// toolkit starts (gtk_init sets the locale from the environment) and before
// the engine's first object (its processes inherit the environment).
//
// The catalogues are chosen by LANGUAGE, which gettext ignores while the
// messages locale is C or POSIX; Debian 12 generates no ru_RU locale, but
// always has C.UTF-8. So a messages locale that is C, POSIX or not installed
// becomes C.UTF-8, and any other category that names a locale the machine
// does not have becomes C.UTF-8 too (otherwise the toolkit's setlocale fails
// as a whole and leaves everything in C). Categories that work keep their
// values: numbers, dates and sorting stay as the user has them.
void UseRussianMessages();

}  // namespace platform::internal
