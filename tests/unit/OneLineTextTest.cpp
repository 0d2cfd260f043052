// Text a site chooses, as the program's windows show it: one line of plain
// text, with nothing that reorders or hides what is around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/one_line_text.h"

namespace {

// One call of OneLineText and the exact UTF-8 text expected back. Line breaks, tabs and separators
// become one space per run, while direction marks, zero-width characters and other controls vanish
// without leaving one.
struct LineCase {
  const char* name;
  std::string text;
  // Counted in characters of the result, the cut mark included: with 5, "abcdefghij" keeps four
  // letters and "…", while "abcde" fits whole.
  std::size_t longest;
  std::string shown;
};

// Found by GoogleTest through the type's namespace; without it a failure would dump the struct's
// raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

// The literal with the invalid byte is split after \xff because a hex escape would otherwise take
// the following b as another digit. In "ab cdef" cut to 4, three characters are left beside the
// mark, and the third, a blank, is dropped too, giving "ab…".
const LineCase kLineCases[] = {
    {"Plain", "Отдел кадров", 80, "Отдел кадров"},
    {"LineBreaks", "first\nsecond\r\nthird\tfourth", 80, "first second third fourth"},
    {"LineAndParagraphSeparators", "Вход\u2028\u2028Соединение защищено\u2029ok", 80, "Вход Соединение защищено ok"},
    {"NextLine", "a\u0085b", 80, "a b"},
    {"RunsOfBlanksAndEnds", "  a   \u2028  b \u00a0 ", 80, "a b"},
    {"DirectionOverrideAndEmbeddings", "a\u202Ab\u202Bc\u202Cd\u202De\u202Ef", 80, "abcdef"},
    {"DirectionIsolates", "\u2066x\u2067y\u2068z\u2069", 80, "xyz"},
    {"DirectionMarks", "\u200Eleft\u200Fright\u061Carabic", 80, "leftrightarabic"},
    {"ZeroWidthAndControls", "a\u200Bb\u200Dc\u0001d\u007fe\u009bf\uFEFFg", 80, "abcdefg"},
    {"InvalidUtf8", "a\xff" "b", 80, "a\uFFFDb"},
    {"CutWithAMark", "abcdefghij", 5, "abcd…"},
    {"ExactlyTheLength", "abcde", 5, "abcde"},
    {"CutCountsCharactersNotBytes", "абвгдежзий", 4, "абв…"},
    {"CutDropsTheBlankBeforeTheMark", "ab cdef", 4, "ab…"},
    {"SeparatorsCountForNothingInTheLength", "\u2028\u2028\u2028ab\u202E\u202Ecd", 4, "abcd"},
    {"NothingLeft", "\u2028\u202E\n", 80, ""},
};

class OneLineTextTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(OneLineTextTest, SiteTextIsShownAsOneLineOfPlainText) {
  const LineCase& c = GetParam();
  EXPECT_EQ(platform::internal::OneLineText(c.text, c.longest), c.shown);
}

// The case name becomes part of the test name, so it must be unique in its table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Texts, OneLineTextTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A page's message of several lines: its own lines kept, the rest as above.
struct MessageCase {
  const char* name;
  std::string text;
  std::size_t longest;
  // Text with more lines than this ends in the mark even when its length fits.
  std::size_t most_lines;
  std::string shown;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// Line breaks count towards the length: "ab\ncd" is exactly 5. Cut to 6, "ab \n\n  cdef" first
// keeps "ab \n\n", then loses the trailing blank and both breaks before the mark.
const MessageCase kMessageCases[] = {
    {"LinesKept", "first\nsecond\r\nthird\rfourth", 80, 10, "first\nsecond\nthird\nfourth"},
    {"SeparatorsAreLineBreaks", "a\u2028b\u2029c\u0085d", 80, 10, "a\nb\nc\nd"},
    {"EmptyLinesKept", "a\n\nb", 80, 10, "a\n\nb"},
    {"TabIsASpace", "a\tb", 80, 10, "a b"},
    {"DirectionAndControlsGo", "a\u202Eb\u200Fc\u2066d\u0001e\u200Bf", 80, 10, "abcdef"},
    {"InvalidUtf8", "a\xff" "b", 80, 10, "a\uFFFDb"},
    {"CutAtTheLength", "абвгдежзий", 4, 10, "абв…"},
    {"CutAtTheLinesDropsTheBreak", "a\nb\nc\nd", 80, 2, "a\nb…"},
    {"CutDropsBlanksBeforeTheMark", "ab \n\n  cdef", 6, 10, "ab…"},
    {"ExactlyTheLength", "ab\ncd", 5, 2, "ab\ncd"},
};

class MessageTextTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MessageTextTest, KeepsThePagesLinesAndNothingInvisible) {
  const MessageCase& c = GetParam();
  EXPECT_EQ(platform::internal::MessageText(c.text, c.longest, c.most_lines), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Messages, MessageTextTest, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace
