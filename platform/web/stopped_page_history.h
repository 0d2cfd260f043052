// The history around a page shown after the page's web process ended (a
// crash, a page ended for not answering, a redirect to a file): Back and
// Forward step over the entry the engine leaves behind it. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <vector>

#include "platform/support/gobject_ptr.h"

namespace platform::internal {

// An entry of the history, held for as long as the owner lives.
GObjectPtr<WebKitBackForwardListItem> HoldEntry(WebKitBackForwardListItem* item);

class StoppedPageHistory {
 public:
  explicit StoppedPageHistory(WebKitWebView* view) : view_(view) {}
  StoppedPageHistory(const StoppedPageHistory&) = delete;
  StoppedPageHistory& operator=(const StoppedPageHistory&) = delete;

  // The web process has ended: whatever comes next loads in a fresh one.
  void Ended();
  // A page has committed: the one shown, or any other.
  void Committed();
  // The entry Back (-1) or Forward (+1) goes to, or null with nowhere to go.
  WebKitBackForwardListItem* Step(int direction) const;

 private:
  bool Skipped(WebKitBackForwardListItem* item) const;

  WebKitWebView* view_;
  // The entry the page shown may leave behind it, until its commit says.
  GObjectPtr<WebKitBackForwardListItem> candidate_;
  std::vector<GObjectPtr<WebKitBackForwardListItem>> skipped_;
};

}  // namespace platform::internal
