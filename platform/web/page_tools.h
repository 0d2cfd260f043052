// What the browser control does for the user beyond the program's commands,
// while the page has the keyboard focus: F5 reloads, Ctrl+F finds, Ctrl+P
// prints, Ctrl+plus, Ctrl+minus, Ctrl+0 and Ctrl+wheel zoom, Alt+Left and
// Alt+Right (and the mouse's back and forward buttons over the page) ask the
// program to go back and forward. And the page's context menu, cut down to
// what works in a single window.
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
  // True when the button is the mouse's back or forward one, which the page
  // does not see either.
  bool ButtonPressed(const GdkEventButton& event);
  void ContextMenu(WebKitContextMenu* menu);

 private:
  // Back (-1) or Forward (+1), as the program does it.
  void AskHistoryStep(int direction);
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
