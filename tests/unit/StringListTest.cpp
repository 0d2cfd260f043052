// The hidden list: its order, its index errors and its capacity.
#include "platform/string_list.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/testing.h"

using platform::EListError;
using platform::StringList;

namespace {

// Runs the action and gives the message of the EListError it throws. An exception of another type
// passes through and fails the test.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EListError& error) {
    return error.Message();
  }
  // Differs from the messages expected below, so an action that wrongly succeeds shows up as a
  // failed comparison.
  return "(nothing thrown)";
}

TEST(StringListTest, KeepsLinesInOrderDuplicatesAndEmptyOnesIncluded) {
  StringList list("ListBox1");
  for (const char* line : {"b", "", "a", "b"}) list.Add(line);
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"b", "", "a", "b"}));
  // The second b has its own index; equal lines are not merged.
  EXPECT_EQ(list[3], "b");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

TEST(StringListTest, IndexPastTheEndNamesTheIndex) {
  StringList list("ListBox1");
  EXPECT_EQ(MessageOf([&] { (void)list[0]; }), "List index out of bounds (0)");
  list.Add("only");
  EXPECT_EQ(MessageOf([&] { (void)list[1]; }), "List index out of bounds (1)");
}

TEST(StringListTest, FullListRefusesTheNextLineAndKeepsWhatItHas) {
  StringList list("ListBox1", 2);
  list.Add("one");
  list.Add("two");
  EXPECT_EQ(MessageOf([&] { list.Add("three"); }), "Unable to insert a line");
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "two"}));
  // Raising the capacity of a full list makes room at once. The count of 3 below also shows that
  // the refused line was not stored earlier.
  SetCapacity(list, 3);
  list.Add("three");
  EXPECT_EQ(list.Count(), 3u);
}

// Runs of empty lines, as a file of line ends gives them: each index holds
// what one Add("") at a time would have put there.
TEST(StringListTest, RunsOfEmptyLinesKeepEveryIndex) {
  StringList list("ListBox1");
  list.AddEmpty(3);
  list.Add("x");
  list.AddEmpty(1'000'000);
  list.Add("y");
  list.Add("");
  // 3 + 1 + 1,000,000 + 1 + 1 lines. The x is at index 3, the long run covers 4 to 1,000,003, y
  // follows at 1,000,004 and the single empty line is last. The indices read below lie on both
  // sides of these borders, where a count off by one would show.
  ASSERT_EQ(list.Count(), 1'000'006u);
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[2], "");
  EXPECT_EQ(list[3], "x");
  EXPECT_EQ(list[4], "");
  EXPECT_EQ(list[1'000'003], "");
  EXPECT_EQ(list[1'000'004], "y");
  EXPECT_EQ(list[1'000'005], "");
  EXPECT_EQ(MessageOf([&] { (void)list[1'000'006]; }), "List index out of bounds (1000006)");
}

TEST(StringListTest, RunOfEmptyLinesPastTheCapacityKeepsWhatFits) {
  StringList list("ListBox1", 4);
  list.Add("one");
  // One of four places is taken, so three of the five empty lines go in before the error is
  // thrown. The run is neither refused whole nor undone.
  EXPECT_EQ(MessageOf([&] { list.AddEmpty(5); }), "Unable to insert a line");
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{"one", "", "", ""}));
  EXPECT_EQ(MessageOf([&] { list.AddEmpty(1); }), "Unable to insert a line");
  EXPECT_EQ(MessageOf([&] { list.Add("two"); }), "Unable to insert a line");
  EXPECT_EQ(list.Count(), 4u);
}

}  // namespace
