// The find dialog that Ctrl+F opens over the page. A seam lets a test search
// the page through the same finder instead of typing into the dialog.
#pragma once

#include <functional>

#include "platform/text.h"

namespace platform {

struct FindRequest {
  WideString text;
  bool match_case = false;
  bool up = false;  // towards the top of the page
};

// Searches the page the dialog was opened for. The answer comes later, on
// the user-interface thread: whether the text was found (the search goes on
// past the end of the page from the other end). A new search drops the
// answer of one still under way.
class PageFinder {
 public:
  virtual ~PageFinder() = default;
  virtual void FindNext(const FindRequest& request, std::function<void(bool found)> answer) = 0;
  // Takes the highlights off the page.
  virtual void Finish() = 0;
};

class FindDialogSeam {
 public:
  virtual ~FindDialogSeam() = default;
  // Stands for the dialog: called where it would open. The finder lives as
  // long as the page's browser control.
  virtual void Open(PageFinder& finder) = 0;
};
// Null restores the real dialog.
void SetFindDialogSeam(FindDialogSeam* seam);
// Layer-internal: the seam in force, or null for the real dialog.
FindDialogSeam* CurrentFindDialogSeam();

}  // namespace platform
