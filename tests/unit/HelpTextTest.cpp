// The help text: the lines given exactly, byte for byte in Windows-1251,
// and the free lines within the meanings they must carry.
#include "dialogs/HelpText.h"

#include <gtest/gtest.h>

#include <string>

#include "Settings.h"

using platform::AnsiString;
using platform::operator""_a;

namespace {

// The exact lines, as Windows-1251 bytes, independent of the source's own
// conversion of its literals.
const struct {
  std::size_t line;
  const char* bytes;
} kExactLines[] = {
    {1, "  \xC8\xF2\xE0\xEA, \xF3\xE2\xE0\xE6\xE0\xE5\xEC\xFB\xE5 \xE4\xE0\xEC\xFB \xE8 \xE3\xEE\xF1\xEF\xEE\xE4\xE0, "},
    {4, "\xF0\xE0\xE7 \xED\xE0 \xF0\xFB\xED\xEE\xEA \xE2\xFB\xE1\xF0\xEE\xF8\xE5\xED \xE5\xE5 \xE7\xED\xE0\xEC\xE5\xED\xE8\xF2\xFB\xE9"},
    {6, "\xE7\xED\xE0\xE5\xF2\xE5 \xEE\xED \xE1\xE5\xF1\xEF\xEB\xE0\xF2\xED\xEE \xEF\xEE\xF1\xF2\xE0\xE2\xEB\xFF\xE5\xF2\xF1\xFF \xE2\xEC\xE5\xF1\xF2\xE5"},
    {8, "- 9x. :) \xCD\xF3 \xE0 \xE5\xF1\xEB\xE8 \xE1\xE5\xE7 \xF8\xF3\xF2\xEE\xEA, \xF2\xEE \xED\xE5 \xF1\xF7\xE8\xF2\xE0\xFF "},
    {9, "\xED\xE5\xEA\xEE\xF2\xEE\xF0\xFB\xF5 \xEF\xF0\xE8\xEA\xEE\xEB\xEE\xE2, \xFD\xF2\xEE \xEF\xF0\xEE\xF1\xF2\xEE\xE9, \xED\xEE "},
    {10, "\xE4\xEE\xF1\xF2\xE0\xF2\xEE\xF7\xED\xEE \xF0\xE0\xE1\xEE\xF2\xEE\xF1\xEF\xEE\xF1\xEE\xE1\xED\xFB\xE9 \xE1\xF0\xE0\xF3\xE7\xE5\xF0."},
    {11, "  \xC7\xE0\xEC\xE5\xF7\xE0\xED\xE8\xFF \xE8 \xEF\xF0\xE5\xE4\xEB\xEE\xE6\xE5\xED\xE8\xFF \xF8\xEB\xE8\xF2\xE5 \xF1\xFE\xE4\xE0: "},
    {15, "\xF1\xEE\xF2\xF0\xF3\xE4\xED\xE8\xEA\xE8 \xE6\xE5\xEB\xE0\xFE\xF2 \xC2\xE0\xEC \xF3\xE4\xE0\xF7\xE8! "},
};

TEST(HelpTextTest, HasFifteenLinesWithTheExactOnesByteForByte) {
  std::vector<AnsiString> lines = dialogs::HelpText();
  ASSERT_EQ(lines.size(), 15u);
  for (const auto& exact : kExactLines) EXPECT_EQ(lines[exact.line - 1], exact.bytes) << "line " << exact.line;
  EXPECT_EQ(lines[11], settings::FeedbackEmailAddress) << "line 12 is the feedback address alone";
  EXPECT_EQ(lines[12], AnsiString(25, ' ')) << "line 13 is 25 blanks";
}

bool Contains(const AnsiString& line, const AnsiString& part) { return line.find(part) != AnsiString::npos; }

TEST(HelpTextTest, FreeLinesCarryTheirMeanings) {
  std::vector<AnsiString> lines = dialogs::HelpText();
  ASSERT_EQ(lines.size(), 15u);
  // 2: "corporation", another corporation's name broken off, "that is, I meant to say".
  EXPECT_EQ(lines[1].rfind("корпорация "_a, 0), 0u);
  EXPECT_TRUE(Contains(lines[1], "..."));
  EXPECT_TRUE(Contains(lines[1], "то есть, я хотел сказать"_a));
  // 3: the brand, then "has pleased us again. This".
  EXPECT_EQ(lines[2].rfind("Vantrel", 0), 0u);
  EXPECT_TRUE(Contains(lines[2], "снова порадовала нас. На этот"_a));
  // 5: the product with its version and an abbreviation in parentheses, then "As you already".
  EXPECT_TRUE(Contains(lines[4], "VT Intranet Trundel 1.0 ("));
  EXPECT_TRUE(Contains(lines[4], "Как вы уже"_a));
  // 7: "with the operating system", the brand and a made-up system name.
  EXPECT_TRUE(Contains(lines[6], "с операционной системой Vantrel "_a));
  // 14: two blanks, a joke name with its Latin look-alike in parentheses, "and his".
  EXPECT_EQ(lines[13].rfind("  ", 0), 0u);
  EXPECT_NE(lines[13][2], ' ');
  std::size_t open = lines[13].find('('), close = lines[13].find(')');
  ASSERT_NE(open, AnsiString::npos);
  ASSERT_NE(close, AnsiString::npos);
  for (std::size_t i = open + 1; i < close; ++i)
    EXPECT_TRUE(static_cast<unsigned char>(lines[13][i]) < 0x80) << "the look-alike name is in Latin letters";
  EXPECT_TRUE(lines[13].ends_with(" и его"_a));
}

}  // namespace
