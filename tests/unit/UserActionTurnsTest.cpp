// One key press is one action of the user's, however many times the view is
// handed it: the engine hands a key the page leaves back to the window, as a
// copy of the press, after later presses when the page is slow to answer.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/web/user_action_turns.h"

namespace {

using platform::internal::UserActionTurns;

struct Press {
  std::uint32_t time;
  unsigned key;
  bool fresh;  // whether the page may spend a turn on it
};

struct PressCase {
  const char* name;
  std::vector<Press> presses;
};

// A user typing `count` keys ahead of a page that answers none until the
// last, and then the engine's copies of all of them.
PressCase TypedAhead(int count) {
  PressCase typed{"TypedAheadOfAStuckPage", {}};
  for (int i = 0; i < count; ++i) typed.presses.push_back({1000u + 40u * i, 38u + i % 3, true});
  for (int i = 0; i < count; ++i) typed.presses.push_back({1000u + 40u * i, 38u + i % 3, false});
  return typed;
}

TEST(UserActionTurnsTest, EachPressIsOneTurnAndItsCopyNone) {
  const PressCase cases[] = {
      {"CopyComesBack", {{100, 38, true}, {100, 38, false}, {200, 38, true}}},
      // Auto-repeat and another key before the page has answered the first.
      {"CopiesAfterLaterPresses", {{100, 38, true}, {130, 38, true}, {160, 39, true},
                                   {100, 38, false}, {130, 38, false}, {160, 39, false}}},
      // Two keys pressed in the same millisecond are two presses.
      {"TwoKeysAtOnce", {{100, 38, true}, {100, 39, true}, {100, 39, false}, {100, 38, false}}},
      // A press the program made up has no time: it counts each time.
      {"PressesWithoutATime", {{0, 38, true}, {0, 38, true}}},
      TypedAhead(40),
  };
  for (const PressCase& c : cases) {
    UserActionTurns turns;
    std::string seen, expected;
    for (const Press& press : c.presses) {
      turns.NoteKeyPress(press.time, press.key);
      seen += turns.Take(UserActionTurns::Use::Print) ? 'y' : 'n';
      expected += press.fresh ? 'y' : 'n';
    }
    EXPECT_EQ(seen, expected) << c.name;
  }
}

}  // namespace
