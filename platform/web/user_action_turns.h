// What the user did, which the page may spend on a dialog: once per action
// and per use. Without the limit a page that asks again as soon as the
// dialog closes keeps it on the screen for good, and the program cannot be
// closed behind it. Layer-internal: the browser control owns one and hands
// it to each feature that opens something for the page.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace platform::internal {

class UserActionTurns {
 public:
  enum class Use : std::size_t {
    Print,   // the print dialog, asked for by the page or by Ctrl+P
    Save,    // the save question of a download
    Mail,    // the desktop's mail program for a mailto: address
    SignIn,  // another sign-in question after the user said no
    Window,  // a window of its own that the page opens (a picker)
    Resend,  // the question before a form is sent again (the page menu's Reload)
    Count,
  };

  // A click or a key in the page (the page keys' commands, Ctrl+P, among
  // them): the page may spend it.
  void NoteUserAction() noexcept { ++actions_; }
  // A key pressed in the page: the display's time of the press (0 for one
  // the program made up) and the key's hardware code. A key the page leaves
  // the engine hands back to the window, and the window to the page's view
  // again: a copy of the press with its time and key, some presses later
  // when the page is slow to answer. That copy is the same action. A press
  // without a time cannot be told from its copy and counts each time.
  void NoteKeyPress(std::uint32_t time, unsigned key) noexcept {
    if (time != 0) {
      Press press{time, key};
      auto copy = std::find(presses_.begin(), presses_.end(), press);
      if (copy != presses_.end()) {
        // Each press comes back once at most.
        *copy = Press{};
        return;
      }
      presses_[next_press_] = press;
      next_press_ = (next_press_ + 1) % presses_.size();
    }
    NoteUserAction();
  }
  // A command of the program's (a typed address, Go, Reload, Home, Back,
  // Forward) loading `uri`, or the history's page when empty. The page gets
  // nothing of it to spend. What the command itself loads is the user's: a
  // download it turns into is asked about, a typed mail address goes to the
  // mail program, and a sign-in refused before is asked again.
  // A key that ran the command (F5) was for the command, not for the page
  // that comes: what came before is spent.
  void NoteCommand(std::string uri = {}) {
    for (std::size_t use = 0; use < spent_.size(); ++use)
      if (use != Index(Use::SignIn)) spent_[use] = actions_;
    ++commands_;
    commanded_ = true;
    commanded_uri_ = std::move(uri);
  }
  // The command's page has come, or Stop ended its load: what happens now
  // is the page's.
  void CommandArrived() noexcept { commanded_ = false; }
  // Whether the load of a command is still under way and has not yet used
  // its one turn; a yes uses it.
  bool TakeCommand() noexcept { return std::exchange(commanded_, false); }
  // The same, for a load of the very address the command named.
  bool TakeCommand(const std::string& uri) noexcept {
    return commanded_ && uri == commanded_uri_ && TakeCommand();
  }
  // Whether an action came since `use` last took one; a yes takes it.
  bool Take(Use use) noexcept {
    if (!Fresh(use)) return false;
    Spend(use);
    return true;
  }
  // Whether an action came since `use` last took one.
  bool Fresh(Use use) const noexcept { return Counted(use) > spent_[Index(use)]; }
  // Takes the last action for `use`, whether or not one came.
  void Spend(Use use) noexcept { spent_[Index(use)] = Counted(use); }

 private:
  static constexpr std::size_t Index(Use use) noexcept { return static_cast<std::size_t>(use); }
  // A sign-in question is the answer to the load, not to the page's wish:
  // a command loads anew and may ask again.
  unsigned Counted(Use use) const noexcept { return actions_ + (use == Use::SignIn ? commands_ : 0); }

  struct Press {
    std::uint32_t time = 0;
    unsigned key = 0;
    bool operator==(const Press&) const = default;
  };

  unsigned actions_ = 0;
  // The last presses counted, whose copies may yet come back: more than a
  // user types ahead of a page that is slow to answer.
  std::array<Press, 64> presses_{};
  std::size_t next_press_ = 0;
  unsigned commands_ = 0;
  bool commanded_ = false;
  std::string commanded_uri_;
  std::array<unsigned, static_cast<std::size_t>(Use::Count)> spent_{};
};

}  // namespace platform::internal
