// The browser control's internals, for the layer's own sources and the tests'
// interface. The program never includes this: it needs the engine's headers.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <string_view>

#include "platform/access/widget_access.h"
#include "platform/web_browser.h"

namespace platform {

// The engine's start, run by the application object (application.cpp).
//
// Chooses how the page engine draws, once per process and before the toolkit
// starts any thread (setting the environment is not safe later): where OpenGL
// can only be a software renderer, with the processor alone.
void PrepareWebEngine(std::string_view home_address);
// Starts the engine's network process (with the web context, whose cookie
// jar it opens), after PrepareWebEngine and before the toolkit starts: it
// boots while the toolkit starts and the first view is made, and the first
// page's web process, which asks it for its connection, then does not wait
// for it.
void StartWebEngineNetwork();
// Throws ESandboxError where no web process could be confined, before any is
// started: the engine would end the whole program from inside otherwise.
void CheckWebEngineSandbox();
// Starts the engine's web process, once the toolkit is up, so that it gets
// ready while the windows are built.
void StartWebEngine();
// Hands the engine the work that waits for this thread: the engine talks to
// its processes through the message loop, and without this a starting web
// process would sit idle until the loop runs, after all windows are built.
// Runs whatever of the loop is ready, not only the engine's (a timer or an
// idle handler of the program's runs too, as it would from the loop), a
// bounded number of dispatches; waits for nothing.
void LetWebEngineRun();

namespace internal {

// The address a text typed by the user becomes: an address with a scheme as
// it is, an absolute path as a file URI, anything else as an http address.
std::string AddressToUri(const std::string& typed);
// An http or https address.
bool IsWebAddress(const char* uri);

// The calls of the control that can be made to fail as the control itself
// fails, for tests of the program's answer to a failing control.
enum class BrowserCall { Navigate, GoBack, GoForward, Refresh, Stop, LocationName };

// Asked before each of those calls; none is installed outside tests.
class BrowserFaultSeam {
 public:
  virtual ~BrowserFaultSeam() = default;
  // True: the call fails with the control's error, having done nothing.
  virtual bool Fails(BrowserCall call) = 0;
};
// Null lets every call go through.
void SetBrowserFaultSeam(BrowserFaultSeam* seam);

struct BrowserAccess {
  // Hands a download's news to the program's handler.
  static void ReportDownload(TWebBrowser& browser, const FileDownload& download);
  // A control over a view the engine asked for (a page's own window), with
  // every rule of the page area and no handlers of the program.
  static std::unique_ptr<TWebBrowser> OverView(GtkWidget* view);
  // The control's first load, of `uri`, is the user's click that opened
  // its window, as a command's is the user's: a file it turns into is asked
  // about. The page gets nothing of the click to spend.
  static void OpenedByClick(TWebBrowser& browser, std::string uri);
  // Whether Back (-1) or Forward (+1) has somewhere to go: the engine's
  // history may end in an entry the control steps over
  // (stopped_page_history.h).
  static bool CanStep(const TWebBrowser& browser, int direction);
};

}  // namespace internal

inline WebKitWebView* ViewOf(const TWebBrowser& browser) noexcept { return WEBKIT_WEB_VIEW(WidgetOf(browser)); }

// The address the engine names for the control's page; until a load commits
// it is still the previous page's.
inline WideString LocationURL(const TWebBrowser& browser) {
  const char* uri = webkit_web_view_get_uri(ViewOf(browser));
  return Utf8ToWide(uri ? uri : "");
}
// Whether the engine is loading something for the control.
inline bool Busy(const TWebBrowser& browser) { return webkit_web_view_is_loading(ViewOf(browser)); }

}  // namespace platform
