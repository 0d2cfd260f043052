#include "platform/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <optional>
#include <string>

using platform::operator""_a;

namespace {

std::string AllBytes() {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += char(b);
  return bytes;
}

TEST(TextTest, EveryCodePageByteSurvivesTheTripThroughUtf16) {
  std::string bytes = AllBytes();
  std::u16string wide = platform::AnsiToWide(bytes);
  ASSERT_EQ(wide.size(), 256u);
  EXPECT_EQ(platform::WideToAnsi(wide), bytes);
  // No two bytes share a character, or one of them would come back wrong.
  for (int b = 0; b < 256; ++b)
    EXPECT_EQ(platform::WideToAnsi(std::u16string(1, wide[std::size_t(b)])), std::string(1, char(b))) << "byte " << b;
}

TEST(TextTest, EveryCodePageByteSurvivesTheTripThroughUtf8) {
  std::string bytes = AllBytes();
  std::string utf8 = platform::AnsiToUtf8(bytes);
  EXPECT_EQ(platform::Utf8ToAnsi(utf8), bytes);
  EXPECT_EQ(platform::Utf8ToWide(utf8), platform::AnsiToWide(bytes));
  EXPECT_EQ(platform::WideToUtf8(platform::AnsiToWide(bytes)), utf8);
}

// One byte through the C library's own Windows-1251 converter, or nothing
// when it rejects the byte.
std::optional<std::string> Cp1251ByIconv(unsigned char byte) {
  iconv_t converter = iconv_open("UTF-8", "CP1251");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  char in[1] = {char(byte)};
  char out[8] = {};
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = 1, out_left = sizeof out;
  std::size_t done = iconv(converter, &in_at, &in_left, &out_at, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(out, out_at);
}

// The whole upper half of the table against an independent source: two
// entries swapped would still survive every round trip above.
TEST(TextTest, UpperHalfAgreesWithTheCLibrarysConverter) {
  ASSERT_TRUE(Cp1251ByIconv('A')) << "no CP1251 converter in the C library";
  for (int b = 0x80; b <= 0xFF; ++b) {
    if (b == 0x98) continue;
    auto expected = Cp1251ByIconv(static_cast<unsigned char>(b));
    ASSERT_TRUE(expected) << "the C library rejects byte " << b;
    EXPECT_EQ(platform::AnsiToUtf8(std::string(1, char(b))), *expected) << "byte 0x" << std::hex << b;
  }
  // 0x98 is unassigned in Windows-1251, so the C library rejects it. The
  // system maps it to U+0098 instead, which keeps every byte of a text
  // through a round trip; the program does the same.
  EXPECT_FALSE(Cp1251ByIconv(0x98));
  EXPECT_EQ(platform::AnsiToUtf8("\x98"), "\xC2\x98");
  EXPECT_EQ(platform::AnsiToWide("\x98"), std::u16string(1, u'\x98'));
  EXPECT_EQ(platform::Utf8ToAnsi("\xC2\x98"), "\x98");
}

struct MappingCase {
  unsigned char byte;
  char16_t wide;
  const char* utf8;
};

// Spot checks against the code page's published table, over each of its
// regions: ASCII, punctuation, the extra Cyrillic letters, the undefined 0x98,
// and both ends of the main alphabet.
const MappingCase kMappings[] = {
    {0x00, 0x0000, ""},  // the NUL case is checked through the wide form only
    {0x41, 0x0041, "A"},
    {0x7F, 0x007F, "\x7F"},
    {0x80, 0x0402, "Ђ"},
    {0x88, 0x20AC, "€"},
    {0x96, 0x2013, "–"},
    {0x97, 0x2014, "—"},
    {0x98, 0x0098, "\xC2\x98"},
    {0x99, 0x2122, "™"},
    {0xA0, 0x00A0, "\xC2\xA0"},
    {0xA5, 0x0490, "Ґ"},
    {0xA8, 0x0401, "Ё"},
    {0xAB, 0x00AB, "«"},
    {0xB5, 0x00B5, "µ"},
    {0xB8, 0x0451, "ё"},
    {0xB9, 0x2116, "№"},
    {0xBF, 0x0457, "ї"},
    {0xC0, 0x0410, "А"},
    {0xDF, 0x042F, "Я"},
    {0xE0, 0x0430, "а"},
    {0xFF, 0x044F, "я"},
};

TEST(TextTest, BytesMapToTheCodePagesCharacters) {
  for (const MappingCase& c : kMappings) {
    std::string byte(1, char(c.byte));
    EXPECT_EQ(platform::AnsiToWide(byte), std::u16string(1, c.wide)) << "byte " << int(c.byte);
    if (c.byte != 0) {
      EXPECT_EQ(platform::AnsiToUtf8(byte), c.utf8) << "byte " << int(c.byte);
      EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), byte) << "byte " << int(c.byte);
    }
  }
}

TEST(TextTest, CyrillicYoAndNumeroSign) {
  EXPECT_EQ(platform::Utf8ToAnsi("Ёё№"), "\xA8\xB8\xB9");
  EXPECT_EQ(platform::WideToAnsi(u"Ёё№"), "\xA8\xB8\xB9");
  EXPECT_EQ(platform::AnsiToUtf8("\xA8\xB8\xB9"), "Ёё№");
  EXPECT_EQ(platform::AnsiToWide("\xA8\xB8\xB9"), u"Ёё№");
}

struct MissingCase {
  const char* name;
  std::u16string wide;
  const char* utf8;
  std::string ansi;
};

// Characters Windows-1251 lacks become one '?' each, both from UTF-16 and
// from UTF-8; a character outside the basic plane is one '?', not two.
const MissingCase kMissing[] = {
    {"LatinEAcute", u"café", "café", "caf?"},
    {"GermanSharpS", u"Straße", "Straße", "Stra?e"},
    {"GreekOmega", u"Ω", "Ω", "?"},
    {"Chinese", u"中文", "中文", "??"},
    {"Emoji", u"a😀b", "a😀b", "a?b"},
    {"ControlC1", u"\u0081", "\xC2\x81", "?"},
    {"ReplacementChar", u"\uFFFD", "\xEF\xBF\xBD", "?"},
    {"MixedWithCyrillic", u"Привет, мир é", "Привет, мир é",
     std::string("Привет, мир "_a) + "?"},
};

TEST(TextTest, MissingCharactersBecomeOneQuestionMarkEach) {
  for (const MissingCase& c : kMissing) {
    EXPECT_EQ(platform::WideToAnsi(c.wide), c.ansi) << c.name;
    EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.name;
  }
}

TEST(TextTest, UnpairedSurrogatesBecomeQuestionMarks) {
  const char16_t high[] = {u'a', 0xD83D, u'b', 0};
  const char16_t low[] = {u'a', 0xDE00, u'b', 0};
  const char16_t reversed[] = {0xDE00, 0xD83D, 0};
  const char16_t high_at_end[] = {u'a', 0xD83D, 0};
  EXPECT_EQ(platform::WideToAnsi(high), "a?b");
  EXPECT_EQ(platform::WideToAnsi(low), "a?b");
  EXPECT_EQ(platform::WideToAnsi(reversed), "??");
  EXPECT_EQ(platform::WideToAnsi(high_at_end), "a?");
  EXPECT_EQ(platform::WideToUtf8(high), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(platform::WideToUtf8(high_at_end), "a\xEF\xBF\xBD");
}

struct InvalidUtf8Case {
  const char* name;
  std::string utf8;
  std::string ansi;
};

// One '?' per byte that is not part of a valid, shortest-form sequence; the
// text around the fault is read as usual.
const InvalidUtf8Case kInvalidUtf8[] = {
    {"LoneContinuation", "a\x80z", "a?z"},
    {"ByteFF", "a\xFFz", "a?z"},
    {"TruncatedAtEnd", "a\xD0", "a?"},
    {"TruncatedThreeByteAtEnd", "a\xE2\x82", "a??"},
    {"TruncatedBeforeAscii", "\xE2\x82z", "??z"},
    {"TruncatedBeforeCyrillic", "\xD0\xD0\x90", std::string("?") + "\xC0"},
    {"OverlongSlash", "\xC0\xAF", "??"},
    {"OverlongThreeByte", "\xE0\x80\xAF", "???"},
    {"EncodedSurrogate", "\xED\xA0\x80", "???"},
    {"BeyondUnicode", "\xF4\x90\x80\x80", "????"},
    {"FiveByteLead", "\xF8\x88\x80\x80\x80", "?????"},
};

TEST(TextTest, InvalidUtf8BecomesOneQuestionMarkPerBadByte) {
  for (const InvalidUtf8Case& c : kInvalidUtf8) EXPECT_EQ(platform::Utf8ToAnsi(c.utf8), c.ansi) << c.name;
}

TEST(TextTest, InvalidUtf8BecomesReplacementCharactersInUtf16) {
  EXPECT_EQ(platform::Utf8ToWide("a\x80z"), u"a\uFFFDz");
  EXPECT_EQ(platform::Utf8ToWide("\xF0\x9F\x98\x80"), u"😀");
  EXPECT_EQ(platform::Utf8ToWide("\xF0\x9F\x98"), u"\uFFFD\uFFFD\uFFFD");
}

TEST(TextTest, EmbeddedNulBytesAreText) {
  std::string with_nul("a\0b", 3);
  EXPECT_EQ(platform::AnsiToWide(with_nul), std::u16string(u"a\0b", 3));
  EXPECT_EQ(platform::Utf8ToAnsi(with_nul), with_nul);
}

TEST(TextTest, ProgramLiteralIsWindows1251) {
  EXPECT_EQ(std::string("Соединение с "_a), "\xD1\xEE\xE5\xE4\xE8\xED\xE5\xED\xE8\xE5\x20\xF1\x20");
  EXPECT_EQ(std::string("Ёё№ «—» €"_a), "\xA8\xB8\xB9\x20\xAB\x97\xBB\x20\x88");
  EXPECT_EQ(std::string(""_a), "");
  EXPECT_EQ(std::string("Why?"_a), "Why?");
  EXPECT_EQ(std::string("Я"_a), "\xDF");
}

}  // namespace

TEST(TextTest, DisplayPrefixCutsLongTextsAtACharacterWithAnEllipsis) {
  struct Case {
    const char* what;
    std::string text;
    std::size_t limit;
    std::string shown;
  };
  const Case cases[] = {
      {"short", "abc", 5, "abc"},
      {"exactly the limit", "abcde", 5, "abcde"},
      {"one over", "abcdef", 5, "abcde…"},
      {"empty", "", 5, ""},
      // Characters are counted, not bytes, and none is split.
      {"Cyrillic", "Соединение", 4, "Соед…"},
      {"CJK and astral", "日本語\xF0\x9F\x98\x80x", 4, "日本語\xF0\x9F\x98\x80…"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::DisplayPrefix(c.text, c.limit), c.shown) << c.what;
  // The default bound, on an address of megabytes.
  const std::string huge = "http://127.0.0.1/" + std::string(8 << 20, 'a');
  const std::string shown = platform::DisplayPrefix(huge);
  EXPECT_EQ(shown.size(), platform::DisplayTextLimit + std::string("…").size());
  EXPECT_EQ(shown.substr(0, platform::DisplayTextLimit), huge.substr(0, platform::DisplayTextLimit));
}
