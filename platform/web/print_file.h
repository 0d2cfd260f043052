// What the print dialog proposes for printing to a file. Layer-internal to
// the browser control.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace platform::internal {

// The page's title made a file name: no folders, bounded, and a plain name
// when the title leaves nothing.
std::string PrintFileName(std::string_view title);

// Proposes the page's title (for an untitled page, the file name its address
// ends in) in the user's documents folder (the home folder
// without one). Left to itself the toolkit proposes "output" in the
// program's working folder, which an installed program cannot write to.
void ProposePrintFile(WebKitPrintOperation* operation, WebKitWebView* view);

}  // namespace platform::internal
