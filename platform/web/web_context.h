// The page engine's one context per process, and where it keeps the user's
// website data. Layer-internal: it names engine types.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::internal {

// Made on the first call. Cookies, local storage and the HTTP cache are kept
// between runs in the user's folders for the program (the data folder for
// cookies and storage, the cache folder for the cache). When either folder
// cannot be made or written, the context is ephemeral: nothing goes to disk
// and the program runs on without kept data.
WebKitWebContext* SharedWebContext();

}  // namespace platform::internal
