// What the browser control does for the user beyond the program's commands,
// while the page has the keyboard focus: F5 reloads, Ctrl+F finds, Ctrl+P
// prints, Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom. And the page's
// context menu, cut down to what works in a single window.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/web/find_window.h"
#include "platform/web/page_finder.h"

namespace platform {
class TWebBrowser;

namespace internal {

class UserActionTurns;

// Handed the view's events by the browser control.
class PageTools {
 public:
  PageTools(TWebBrowser& browser, UserActionTurns& turns);
  ~PageTools();
  PageTools(const PageTools&) = delete;
  PageTools& operator=(const PageTools&) = delete;

  // True when the key is one of these, and the page does not see it.
  bool KeyPressed(const GdkEventKey& event);
  // True when the scrolling is Ctrl's, the zoom's.
  bool Scrolled(const GdkEventScroll& event);
  void ContextMenu(WebKitContextMenu* menu);

 private:
  void OpenFind();
  void Print();
  // Steps up or down the zoom ladder; 0 goes back to the page's own size.
  void Zoom(int steps);

  TWebBrowser& browser_;
  UserActionTurns& turns_;
  WebKitWebView* view_;
  WebPageFinder finder_;
  std::unique_ptr<FindWindow> find_window_;  // made at the first Ctrl+F
  // A touchpad scrolls in fractions of a wheel notch: they add up to steps.
  double scrolled_ = 0;
};

}  // namespace internal
}  // namespace platform
