#include "platform/web/stopped_page_history.h"

#include <algorithm>
#include <cstring>

namespace platform::internal {
namespace {

bool InList(WebKitBackForwardList* list, WebKitBackForwardListItem* item) {
  const int length = static_cast<int>(webkit_back_forward_list_get_length(list));
  for (int at = -length; at <= length; ++at)
    if (webkit_back_forward_list_get_nth_item(list, at) == item) return true;
  return false;
}

}  // namespace

GObjectPtr<WebKitBackForwardListItem> HoldEntry(WebKitBackForwardListItem* item) {
  // A reference of its own beside the list's (its entries may be floating).
  return item ? GObjectPtr<WebKitBackForwardListItem>::Adopt(WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)))
              : GObjectPtr<WebKitBackForwardListItem>();
}

// What the engine does with the history when a page's web process ends.
// The back-forward list is this process's: it outlives the web process and
// keeps every entry, the one on show included. A fresh web process takes
// over the next load and knows none of it, so a page loaded in place of the
// one that stopped (webkit_web_view_load_alternate_html) is a new page to
// it: its commit adds an entry after the current one, never replacing it.
// Whenever the current entry is already the stopped page's own (the page
// had committed before it crashed, or Back, Forward or Reload had gone to
// it when its redirect to a file ended the process), the list then holds
// that address twice in a row. Back from the page shown went to the older
// one, loaded its address, met the same end and added another entry there:
// for a redirect to a file, Back never left the address and the server was
// asked for it at every click. The older entry is stepped over instead; the
// page shown stands for it. A load that fails in a live web process needs
// none of this: the engine shows the alternate page in the failed entry.
void StoppedPageHistory::Ended() {
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
  candidate_ = HoldEntry(current);
}

void StoppedPageHistory::Committed() {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
  // Entries a later load cut from the list are gone for good.
  std::erase_if(skipped_, [&](const GObjectPtr<WebKitBackForwardListItem>& item) { return !InList(list, item.get()); });
  if (!candidate_) return;
  GObjectPtr<WebKitBackForwardListItem> candidate = std::move(candidate_);
  candidate_ = {};
  // Only an entry that the page now on show came right after, under the
  // same address: a command that ended the process to load another page
  // leaves an entry of its own.
  WebKitBackForwardListItem* current = webkit_back_forward_list_get_current_item(list);
  if (!current || webkit_back_forward_list_get_nth_item(list, -1) != candidate.get()) return;
  const char* was = webkit_back_forward_list_item_get_uri(candidate.get());
  const char* is = webkit_back_forward_list_item_get_uri(current);
  if (was && is && std::strcmp(was, is) == 0) skipped_.push_back(std::move(candidate));
}

WebKitBackForwardListItem* StoppedPageHistory::Step(int direction) const {
  WebKitBackForwardList* list = webkit_web_view_get_back_forward_list(view_);
  for (int at = direction;; at += direction) {
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(list, at);
    if (!item || !Skipped(item)) return item;
  }
}

bool StoppedPageHistory::Skipped(WebKitBackForwardListItem* item) const {
  return std::any_of(skipped_.begin(), skipped_.end(),
                     [&](const GObjectPtr<WebKitBackForwardListItem>& held) { return held.get() == item; });
}

}  // namespace platform::internal
