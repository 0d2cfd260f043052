// Text a site chooses, as the program's windows show it: one line of plain
// text, with nothing that reorders or hides what is around it.
#include <gtest/gtest.h>

#include <string>

#include "platform/support/one_line_text.h"

namespace {

struct LineCase {
  const char* name;
  std::string text;
  std::size_t longest;
  std::string shown;
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.name; }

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

INSTANTIATE_TEST_SUITE_P(Texts, OneLineTextTest, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

}  // namespace
