// What the user did, which the page may spend on a dialog: once per action
// and per use. Without the limit a page that asks again as soon as the
// dialog closes keeps it on the screen for good, and the program cannot be
// closed behind it. Layer-internal: the browser control owns one and hands
// it to each feature that opens something for the page.
#pragma once

#include <array>
#include <cstddef>

namespace platform::internal {

class UserActionTurns {
 public:
  enum class Use : std::size_t {
    Print,   // the print dialog, asked for by the page or by Ctrl+P
    Save,    // the save question of a download
    Mail,    // the desktop's mail program for a mailto: address
    SignIn,  // another sign-in question after the user said no
    Count,
  };

  // A click or a key in the page, or a command of the program's.
  void NoteUserAction() noexcept { ++actions_; }
  // Whether an action came since `use` last took one; a yes takes it.
  bool Take(Use use) noexcept {
    if (!Fresh(use)) return false;
    Spend(use);
    return true;
  }
  // Whether an action came since `use` last took one.
  bool Fresh(Use use) const noexcept { return actions_ > spent_[Index(use)]; }
  // Takes the last action for `use`, whether or not one came.
  void Spend(Use use) noexcept { spent_[Index(use)] = actions_; }

 private:
  static constexpr std::size_t Index(Use use) noexcept { return static_cast<std::size_t>(use); }

  unsigned actions_ = 0;
  std::array<unsigned, static_cast<std::size_t>(Use::Count)> spent_{};
};

}  // namespace platform::internal
