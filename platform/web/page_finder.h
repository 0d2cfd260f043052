// The finder behind the find dialog: the engine's find controller, with the
// engine's quirks kept out of the dialog.
#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/dialogs/find_dialog.h"

namespace platform::internal {

class WebPageFinder : public PageFinder {
 public:
  explicit WebPageFinder(WebKitWebView* view);
  ~WebPageFinder() override;
  WebPageFinder(const WebPageFinder&) = delete;
  WebPageFinder& operator=(const WebPageFinder&) = delete;

  void FindNext(const FindRequest& request, std::function<void(bool found)> answer) override;
  void Finish() override;

 private:
  static void OnFound(WebKitFindController*, guint, gpointer data);
  static void OnFailed(WebKitFindController*, gpointer data);
  void Answer(bool found);

  WebKitWebView* view_;
  WebKitFindController* controller_;  // the view's own
  // What the last search looked for, on which page: the same text again
  // goes on from the last match instead of starting over.
  std::string text_;
  bool match_case_ = false;
  std::string page_;
  std::function<void(bool)> answer_;
};

}  // namespace platform::internal
