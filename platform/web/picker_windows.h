// Windows a page opens with window.open from the user's click (a picker that
// hands a choice back to its opener): each a plain window of its own beside
// the program's, with a browser control of its own that keeps every rule of
// the page area (downloads' question, a file the engine cannot show offered
// to be saved, print turns and the print file's name, sign-in, error pages,
// undeclared text read in its encoding, the page keys, the context menu,
// the stuck-page watch). With no toolbar of its own, the page keys' Back and
// Forward step through its own history. Layer-internal.
#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <memory>
#include <vector>

namespace platform {
class TWebBrowser;
}

namespace platform::internal {

class UserActionTurns;

class PickerWindows {
 public:
  // At most this many are open in the whole program: a page that opens one
  // per click still cannot cover the screen with them.
  static constexpr std::size_t MostOpen = 4;

  PickerWindows(TWebBrowser& opener, UserActionTurns& turns);
  // Closes the windows still open.
  ~PickerWindows();
  PickerWindows(const PickerWindows&) = delete;
  PickerWindows& operator=(const PickerWindows&) = delete;

  // The view for what the engine asks to open in a new window, or null when
  // nothing opens: only a web address (or an empty window the opener fills)
  // asked for in the user's click, one per user action, up to MostOpen.
  GtkWidget* Create(WebKitNavigationAction* action);

  // Open in the whole program, for the tests' door.
  static std::size_t OpenCount() noexcept;

 private:
  class Picker;
  // Destroys the closed windows once the signal that closed them is over.
  void Close(Picker& picker);
  static gboolean OnSweep(gpointer data);

  TWebBrowser& opener_;
  UserActionTurns& turns_;
  std::vector<std::unique_ptr<Picker>> open_;
  std::vector<std::unique_ptr<Picker>> closed_;
  guint sweep_ = 0;
};

}  // namespace platform::internal
