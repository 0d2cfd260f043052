// Back and Forward as the user gives them over a page: Alt+Left and
// Alt+Right, the keypad's too, and the mouse's back and forward buttons (the
// X server's 8 and 9).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

struct HistoryInput {
  const char* name;
  std::vector<std::string> words;  // xdotool's, with the pointer over the page
  bool forward;
};

inline void PrintTo(const HistoryInput& input, std::ostream* out) { *out << input.name; }

inline const std::vector<HistoryInput>& HistoryInputs() {
  static const std::vector<HistoryInput> inputs = {
      {"AltLeft", {"key", "alt+Left"}, false},
      {"AltRight", {"key", "alt+Right"}, true},
      {"AltKeypadLeft", {"key", "alt+KP_Left"}, false},
      {"AltKeypadRight", {"key", "alt+KP_Right"}, true},
      {"MouseBack", {"click", "8"}, false},
      {"MouseForward", {"click", "9"}, true},
  };
  return inputs;
}

}  // namespace testing_support
