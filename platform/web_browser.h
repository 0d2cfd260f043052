// The browser control: the page area, backed by the page engine. Text crosses
// this boundary as UTF-16; events arrive on the user-interface thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/control.h"

namespace platform {
namespace internal {
struct BrowserAccess;
}  // namespace internal

// What became of a file that a page sent to be saved.
struct FileDownload {
  enum class State {
    Refused,    // asked for with no user action since the last question, or while one is open
    Saving,     // the user chose the file; its data comes
    Progress,
    Saved,
    Cancelled,  // the user said no in the save dialog
    Stopped,    // ended by Stop on the page that started it; what was written is gone
    Failed,
  };
  State state = State::Saving;
  WideString file_name;     // the chosen file's name, without its folder
  std::uint64_t received = 0;
  std::uint64_t total = 0;  // 0 when the server did not say
  bool disk_error = false;  // Failed: the file could not be written, rather than fetched
};

class TWebBrowser : public Control {
 public:
  explicit TWebBrowser(std::string_view name);
  ~TWebBrowser() override;

  // Starts loading and returns at once. The text is taken as a user types
  // it: an address with a scheme as it is, an absolute path as a file URI, a
  // bare host or host/path as an http address.
  void Navigate(const WideString& address);
  // Fail with the control's error when there is nothing to go to.
  void GoBack();
  void GoForward();
  void Refresh();
  void Stop();
  // The page's title when it has one, else its address as shown
  // (AddressAsShown).
  WideString LocationName() const;

  std::function<void(Object& sender, const WideString& url)> OnBeforeNavigate;
  // Despite the names these are about the page, not about a file: the
  // server has answered and the new page starts to arrive (the load's
  // commit, when the control first names the new address), and the page's
  // load has ended, whether it loaded or failed (a failed load ends twice:
  // once itself, once for the error page that takes its place). A file the
  // page sends to be saved is OnFileDownload's.
  std::function<void(Object& sender)> OnDownloadBegin;
  std::function<void(Object& sender)> OnDownloadComplete;
  // A file the page sent: refused, or asked about in the save dialog, then
  // its progress and its end. The file is never opened.
  std::function<void(Object& sender, const FileDownload& download)> OnFileDownload;
  // The user asked the page to go back or forward (Alt+Left, Alt+Right, the
  // mouse's back and forward buttons over the page): the program's own
  // command is to answer, failure included.
  std::function<void(Object& sender)> OnGoBackAsked;
  std::function<void(Object& sender)> OnGoForwardAsked;

 private:
  // The layer's own sources reach the control's internals through
  // platform/access/web_browser_access.h.
  friend struct internal::BrowserAccess;
  // A control over a view of the layer's own making.
  TWebBrowser(std::string_view name, internal::NewWidget view);
  // Carries out a command on the page; a web process that does not answer
  // is ended first and the command goes on in a fresh one.
  void RunCommand(std::function<void()> command, bool navigates);
  // The engine's features that the control hands the page view's signals
  // to (platform/web/web_browser.cpp).
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// An address the control reported, as the program's windows show it: a
// Cyrillic path or query decoded from its escapes and a Cyrillic host from
// punycode, where that cannot make it look like another address and the code
// page holds every character (else as it was). Navigating to the shown form
// loads the same address; for any other use the address itself is the one.
WideString AddressAsShown(const WideString& address);

}  // namespace platform
