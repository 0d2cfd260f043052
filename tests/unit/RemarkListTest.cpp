/*
 * Checks how the bytes of a remark file are split into remarks, with one table of inputs run two
 * ways: whole through ParseRemarkList, and in small blocks through RemarkListParser. Both ways
 * must give the same list. CR, LF and CR LF each end one line, a line end at the very end adds no
 * further remark, and a NUL ends the text. The parser reports text and runs of empty lines through
 * separate callbacks, and Finish has to follow the last Feed. Two more tests fix the length at
 * which a long line is cut.
 */
#include "dialogs/RemarkList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using platform::operator""_a;

namespace {

using Lines = std::vector<std::string>;

struct RemarkCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a NUL and bytes after it.
  std::string bytes;
  Lines expected;
};

// Test names show the case, not its bytes.
void PrintTo(const RemarkCase& c, std::ostream* out) { *out << c.name; }

// Literals holding a NUL are built with an explicit length.
std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

std::string Repeat(const std::string& text, std::size_t times) {
  std::string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// `first`, then `empty` empty remarks, then `last`.
Lines Around(const std::string& first, std::size_t empty, const std::string& last) {
  // The vector starts as empty strings, so only its two ends need filling: Around("a", 7, "b") has
  // 9 entries, 7 of them empty.
  Lines lines(empty + 2);
  lines.front() = first;
  lines.back() = last;
  return lines;
}

// In the long runs the first line end closes the text before it, so n line ends give n - 1 empty
// remarks. Nine CR LF and then five LF CR make 15 line ends, not 19, because each inner CR pairs
// with the LF after it: LF, four CR LF, CR. That leaves the 14 expected.
const RemarkCase kRemarkCases[] = {
    {"CrLf", "one\r\ntwo", {"one", "two"}},
    {"Lf", "one\ntwo", {"one", "two"}},
    {"Cr", "one\rtwo", {"one", "two"}},
    {"LfCrIsTwoLineEnds", "one\n\rtwo", {"one", "", "two"}},
    {"CrCrIsTwoLineEnds", "one\r\rtwo", {"one", "", "two"}},
    {"CrLfCrLf", "one\r\n\r\ntwo", {"one", "", "two"}},
    {"LfLf", "one\n\ntwo", {"one", "", "two"}},
    {"MixedLineEnds", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
    {"FinalCrLfAddsNothing", "one\r\ntwo\r\n", {"one", "two"}},
    {"FinalLfAddsNothing", "one\ntwo\n", {"one", "two"}},
    {"FinalCrAddsNothing", "one\ntwo\r", {"one", "two"}},
    {"TwoFinalLineEndsKeepOneEmptyLine", "one\r\n\r\n", {"one", ""}},
    {"FinalLfCrKeepsOneEmptyLine", "one\n\r", {"one", ""}},
    {"NoFinalLineEnd", "one\r\ntwo", {"one", "two"}},
    {"LoneCrLf", "\r\n", {""}},
    {"LoneLf", "\n", {""}},
    {"LoneCr", "\r", {""}},
    {"LeadingEmptyLine", "\nfirst", {"", "first"}},
    {"Empty", "", {}},
    {"NulInTheMiddle", Bytes("one\r\ntw\0o\r\nthree", 16), {"one", "tw"}},
    {"NulAfterLineEnd", Bytes("one\r\n\0two", 9), {"one"}},
    {"NulFirst", Bytes("\0one\r\ntwo", 9), {}},
    {"Utf8ByteOrderMarkStays", "\xEF\xBB\xBFone\r\ntwo", {"\xEF\xBB\xBFone", "two"}},
    {"UndefinedByteStays", "a\x98" "b\r\n\x98", {"a\x98" "b", "\x98"}},
    {"BlanksStay", "  padded  \r\n\tx\t\r\n \r\n", {"  padded  ", "\tx\t", " "}},
    {"DuplicatesStay", "same\nsame\nsame", {"same", "same", "same"}},
    // Runs of line ends longer than a machine word, mixed and aligned every way.
    {"LongRunOfMixedLineEnds", "a\r\n\n\r\r\n\r\n\n\r\n\rb", Around("a", 7, "b")},
    {"LongRunOfCrLfThenLfCr", "a" + Repeat("\r\n", 9) + Repeat("\n\r", 5) + "b", Around("a", 14, "b")},
    {"CrRunEndingInCrLfThenLfRun", "\n" + std::string(9, '\r') + std::string(9, '\n') + "c", Around("", 17, "c")},
    {"Cyrillic", std::string("Привет\r\nмир"_a), {std::string("Привет"_a), std::string("мир"_a)}},
};

class RemarkListTest : public testing::TestWithParam<RemarkCase> {};

TEST_P(RemarkListTest, SplitsBytesIntoRemarks) {
  std::vector<platform::AnsiString> remarks = dialogs::ParseRemarkList(GetParam().bytes);
  EXPECT_EQ(remarks, GetParam().expected);
}

// The file comes in blocks: a CR LF, a run of line ends or a line split
// between two blocks is what it is in one piece.
TEST_P(RemarkListTest, BlocksOfAnySizeGiveTheSameRemarks) {
  const std::string& bytes = GetParam().bytes;
  // Size 1 splits every CR LF between two blocks, and size 4 splits the one in one\r\ntwo. Size 9
  // holds more than an 8-byte word.
  for (std::size_t block = 1; block <= 9; ++block) {
    Lines remarks;
    // Both callbacks append to the same vector, so the order of the calls is the order of the
    // remarks. The resize adds count empty strings at the end.
    dialogs::RemarkListParser parser([&](platform::AnsiString remark) { remarks.push_back(remark); },
                                     [&](std::size_t count) { remarks.resize(remarks.size() + count); });
    // The last block may be shorter, as substr stops at the end of the bytes. When Feed returns
    // false the remaining blocks are withheld, yet Finish is still called.
    for (std::size_t start = 0; start < bytes.size(); start += block)
      if (!parser.Feed(std::string_view(bytes).substr(start, block))) break;
    // A last line without a line end, such as two in one\ntwo, can be known to be complete only
    // here.
    parser.Finish();
    EXPECT_EQ(remarks, GetParam().expected) << "blocks of " << block;
  }
}

INSTANTIATE_TEST_SUITE_P(Files, RemarkListTest, testing::ValuesIn(kRemarkCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RemarkListLengthTest, LongLineIsCutAndTheNextLineStillFollows) {
  std::string long_line(5000, 'x');
  // A repeating alphabet shows which part of the line was kept, which equal letters would not: the
  // last byte kept, at index 4094, is m.
  for (std::size_t i = 0; i < long_line.size(); ++i) long_line[i] = char('a' + i % 26);
  std::vector<platform::AnsiString> remarks = dialogs::ParseRemarkList(long_line + "\r\nnext\r\n");
  ASSERT_EQ(remarks.size(), 2u);
  // The limit is written out here, so a changed MaxRemarkLength fails this test. The other 905
  // bytes are dropped and do not become a second remark.
  EXPECT_EQ(remarks[0], long_line.substr(0, 4095));
  EXPECT_EQ(remarks[1], "next");
}

TEST(RemarkListLengthTest, LinesUpToTheLimitAreKeptWhole) {
  std::string at_limit(dialogs::MaxRemarkLength, 'y');
  std::string over_limit(dialogs::MaxRemarkLength + 1, 'z');
  // The line over the limit comes last and has no line end, so the cut must also hold where the
  // text simply stops.
  std::vector<platform::AnsiString> remarks = dialogs::ParseRemarkList(at_limit + "\n" + over_limit);
  ASSERT_EQ(remarks.size(), 2u);
  EXPECT_EQ(remarks[0], at_limit);
  EXPECT_EQ(remarks[1], std::string(dialogs::MaxRemarkLength, 'z'));
}

}  // namespace
