// What a screen reader calls the page area.
#pragma once

#include <webkit2/webkit2.h>

namespace platform::internal {

// Describes the view and names it after the page it shows. The page's own
// content reaches the screen reader from the web process.
void NamePageForScreenReaders(WebKitWebView* view);
// Names the view after its page's title, or «Страница» while the page has
// none: called again as the title changes.
void NameAfterTitle(WebKitWebView* view);

}  // namespace platform::internal
