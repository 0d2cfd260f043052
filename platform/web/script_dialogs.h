// The page's script dialogs (alert, confirm, prompt, leaving a page) as the
// browser control's commands meet them. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace platform::internal {

class ScriptDialogs {
 public:
  explicit ScriptDialogs(WebKitWebView* view) : view_(view) {}
  ScriptDialogs(const ScriptDialogs&) = delete;
  ScriptDialogs& operator=(const ScriptDialogs&) = delete;

  // The page asks for a dialog: true when it is answered here and the
  // engine shows none.
  bool Asked(WebKitScriptDialog* dialog);
  // A command closes the dialog on show, and the page gets no other in its
  // place until a new page has come: Stop silences a page that floods the
  // user with dialogs, and a navigation is not held back by them.
  void SilenceUntilNewPage();
  // What a command started has come about: the page's dialogs show again.
  void NewPage() noexcept { dismiss_ = false; }
  // The dialog on show went with the page's process.
  void Forget() noexcept { showing_.reset(); }

 private:
  void Close();

  WebKitWebView* view_;
  // From a command until a new page commits, the page's dialogs are
  // answered at once.
  bool dismiss_ = false;
  struct DialogUnref {
    void operator()(WebKitScriptDialog* dialog) const noexcept { webkit_script_dialog_unref(dialog); }
  };
  // The dialog on show, if any, so that a command can close it.
  std::unique_ptr<WebKitScriptDialog, DialogUnref> showing_;
};

}  // namespace platform::internal
