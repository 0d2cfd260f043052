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

// Whether a print dialog may open now, once per user action; a yes uses the
// action up. Shared with the page's own print requests.
bool TakePrintTurn(TWebBrowser& browser) noexcept;

class PageTools {
 public:
  explicit PageTools(TWebBrowser& browser);
  ~PageTools();
  PageTools(const PageTools&) = delete;
  PageTools& operator=(const PageTools&) = delete;

 private:
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer data);
  static gboolean OnScroll(GtkWidget*, GdkEventScroll* event, gpointer data);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer);
  bool HandleKey(const GdkEventKey& event);
  // Back (-1) or Forward (+1), as the program does it.
  void AskHistoryStep(int direction);
  void OpenFind();
  void Print();
  // Steps up or down the zoom ladder; 0 goes back to the page's own size.
  void Zoom(int steps);

  TWebBrowser& browser_;
  WebKitWebView* view_;
  WebPageFinder finder_;
  std::unique_ptr<FindWindow> find_window_;  // made at the first Ctrl+F
  // A touchpad scrolls in fractions of a wheel notch: they add up to steps.
  double scrolled_ = 0;
};

}  // namespace internal
}  // namespace platform
