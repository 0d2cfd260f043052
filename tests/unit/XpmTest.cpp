/*
 * Checks the XPM reader and the picture operations built on its result. Most tests feed picture
 * text to ParseXpm and compare size and pixels, stored row by row from the top as 0xAARRGGBB, with
 * values worked out by hand. Others build or parse a Picture and then crop it, read single points
 * or key out its background colour. Broken text must end in an EResourceError whose message names
 * the fault, which a table of malformed inputs checks case by case. The tests share constants
 * only, so they can run in any order.
 */
#include "platform/xpm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace {

using platform::Picture;

// Fully transparent is all zero bits, colour included, so comparing whole pixels also proves that
// no colour is left behind. A hex colour in the text gets alpha FF.
constexpr std::uint32_t kNone = 0x00000000u;
constexpr std::uint32_t kBlack = 0xFF000000u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kTeal = 0xFF008080u;

// 4 x 3, one character per pixel; the comments and the blank pixel code are
// the parts a naive reader gets wrong.
constexpr const char kSmall[] = R"(/* XPM */
/* A "quoted" word in a comment is no string. */
static const char *small[] = {
/* columns rows colours chars-per-pixel */
"4 3 4 1 0 0",
"  c None",
". c #000000",
"X c #fff",
"o m white c #008080 s teal",
/* pixels */
".Xo ",
"X. o",
"    "};
)";

TEST(XpmTest, ReadsSizeColoursAndTransparency) {
  Picture picture = platform::ParseXpm(kSmall);
  ASSERT_EQ(picture.width, 4);
  ASSERT_EQ(picture.height, 3);
  // The three-digit #fff must widen to FFFFFF, and the teal line must yield its c value although
  // an m value comes first and an s value follows.
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{
                                kBlack, kWhite, kTeal, kNone,
                                kWhite, kBlack, kNone, kTeal,
                                kNone, kNone, kNone, kNone}));
  // The column comes first, then the row: (3, 1) is index 1 * 4 + 3 = 7. With the two swapped, (0,
  // 2) would give a transparent pixel instead of teal.
  EXPECT_EQ(picture.At(2, 0), kTeal);
  EXPECT_EQ(picture.At(3, 1), kTeal);
}

TEST(XpmTest, ReadsTwoCharactersPerPixel) {
  constexpr const char kTwo[] = R"(static char *two[] = {
"3 2 3 2",
"   c None",
"a. c #FF0000",
".a c #0000ff",
"a..aa.",
"  a.  "};)";
  Picture picture = platform::ParseXpm(kTwo);
  ASSERT_EQ(picture.width, 3);
  ASSERT_EQ(picture.height, 2);
  // The first row splits into "a.", ".a", "a.", so red, blue, red. The codes mirror each other, so
  // a reader that mixed up the two characters would swap the colours.
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{kRed, 0xFF0000FFu, kRed, kNone, kRed, kNone}));
}

TEST(XpmTest, ColourNamesAreCaseInsensitiveAndEscapesAreRead) {
  constexpr const char kEscapes[] = R"(
"2 1 2 1",
"\" c none",
"\\ c #AbCdEf",
"\"\\")";
  // After the escapes are read, the row is two characters, a quote and a backslash. The text has
  // no declaration or braces, since the quoted strings alone carry the picture.
  Picture picture = platform::ParseXpm(kEscapes);
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{kNone, 0xFFABCDEFu}));
}

TEST(XpmTest, BottomLeftColourBecomesTransparentEverywhere) {
  Picture picture;
  picture.width = 3;
  picture.height = 2;
  picture.pixels = {kTeal, kRed, kTeal,
                    kTeal, kBlack, kRed};
  platform::MakeBottomLeftTransparent(picture);
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{kNone, kRed, kNone,
                                                        kNone, kBlack, kRed}));
}

TEST(XpmTest, BottomLeftRuleComparesTheWholeColour) {
  // Only the exact colour is keyed out; a near shade or the same colour with
  // another alpha stays.
  Picture picture;
  picture.width = 2;
  picture.height = 2;
  // The top-left shade differs from the bottom-left one, so a key taken from the wrong corner
  // would clear the wrong pixel.
  picture.pixels = {0xFF808081u, 0x7F808080u,
                    0xFF808080u, 0xFF808080u};
  platform::MakeBottomLeftTransparent(picture);
  EXPECT_EQ(picture.pixels, (std::vector<std::uint32_t>{0xFF808081u, 0x7F808080u, kNone, kNone}));
}

TEST(XpmTest, CropTakesTheRectangle) {
  Picture picture = platform::ParseXpm(kSmall);
  Picture right = picture.Crop(2, 0, 2, 2);
  ASSERT_EQ(right.width, 2);
  ASSERT_EQ(right.height, 2);
  EXPECT_EQ(right.pixels, (std::vector<std::uint32_t>{kTeal, kNone, kNone, kTeal}));

  Picture whole = picture.Crop(0, 0, 4, 3);
  EXPECT_EQ(whole.pixels, picture.pixels);
  // An empty rectangle may sit at the far corner, because 4 + 0 and 3 + 0 do not pass the
  // picture's edges.
  Picture empty = picture.Crop(4, 3, 0, 0);
  EXPECT_EQ(empty.width, 0);
  EXPECT_TRUE(empty.pixels.empty());
}

TEST(XpmTest, PointsAndRectanglesOutsideThePictureThrow) {
  Picture picture = platform::ParseXpm(kSmall);
  // Each coordinate needs its own check: (4, 0) as a flat index is 4, which is still inside the 12
  // pixels and would quietly return the start of the next row.
  EXPECT_THROW(picture.At(4, 0), platform::EResourceError);
  EXPECT_THROW(picture.At(0, 3), platform::EResourceError);
  EXPECT_THROW(picture.At(-1, 0), platform::EResourceError);
  EXPECT_THROW(picture.Crop(3, 0, 2, 1), platform::EResourceError);
  EXPECT_THROW(picture.Crop(0, 2, 1, 2), platform::EResourceError);
  EXPECT_THROW(picture.Crop(-1, 0, 1, 1), platform::EResourceError);
  // Here 1 + 0x7FFFFFFF does not fit in an int, so a bounds check that adds the two as ints cannot
  // be relied on to refuse this rectangle.
  EXPECT_THROW(picture.Crop(1, 1, 0x7FFFFFFF, 1), platform::EResourceError);
}

struct MalformedCase {
  const char* name;
  std::string text;
  const char* fault;  // a part of the message that names the fault
};

// Test names show the case, not its bytes.
void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }

// The expected parts are matched against the message text, so rewording an error in the reader
// means updating its row here. Rows in messages count from 1. The 257 colours are one more than
// single-character codes can tell apart.
const MalformedCase kMalformed[] = {
    {"NoStrings", "static char *x[] = {};", "no quoted strings"},
    {"UnclosedComment", "/* XPM \"1 1 1 1\"", "comment is not closed"},
    {"UnclosedString", "\"1 1 1 1\",\n\"a c #000000", "not closed"},
    {"LineEndInString", "\"1 1 1 1\n\"", "line end"},
    {"UnknownEscape", "\"1 1 1 1\", \"a c #000\", \"\\n\"", "escape"},
    {"ShortHeader", "\"1 1 1\"", "header"},
    {"HeaderWordNotANumber", "\"1 x 1 1\", \"a c #000\", \"a\"", "height"},
    {"NegativeWidth", "\"-1 1 1 1\", \"a c #000\", \"a\"", "width"},
    {"HugeNumber", "\"99999999999999999999 1 1 1\", \"a c #000\", \"a\"", "width"},
    {"ZeroWidth", "\"0 1 1 1\", \"a c #000\", \"\"", "empty"},
    {"WidthOver4096", "\"4097 1 1 1\", \"a c #000\", \"a\"", "over 4096"},
    {"HeightOver4096", "\"1 4097 1 1\", \"a c #000\", \"a\"", "over 4096"},
    {"ThreeCharsPerPixel", "\"1 1 1 3\", \"abc c #000\", \"abc\"", "characters per pixel"},
    {"ZeroColours", "\"1 1 0 1\", \"a\"", "colour count"},
    {"MoreColoursThanCodes", "\"1 1 257 1\", \"a\"", "colour count"},
    {"MissingColourLines", "\"1 1 2 1\", \"a c #000\", \"a\"", "quoted strings"},
    {"MissingRows", "\"2 2 1 1\", \"a c #000\", \"aa\"", "quoted strings"},
    {"ColourLineShorterThanCode", "\"1 1 1 2\", \"a\", \"aa\"", "shorter"},
    {"NoBlankAfterCode", "\"1 1 1 1\", \"ac #000\", \"a\"", "blank"},
    {"NoColourAtAll", "\"1 1 1 1\", \"a   \", \"a\"", "no colour"},
    {"NoCKey", "\"1 1 1 1\", \"a m #000\", \"a\"", "no c colour"},
    {"UnknownKey", "\"1 1 1 1\", \"a q #000\", \"a\"", "colour key"},
    {"KeyWithoutValue", "\"1 1 1 1\", \"a c\", \"a\"", "no value"},
    {"CKeyTwice", "\"1 1 1 1\", \"a c #000 c #fff\", \"a\"", "twice"},
    {"ColourName", "\"1 1 1 1\", \"a c red\", \"a\"", "unknown colour"},
    {"ColourNameWithBlank", "\"1 1 1 1\", \"a c light grey\", \"a\"", "unknown colour"},
    {"FiveHexDigits", "\"1 1 1 1\", \"a c #12345\", \"a\"", "unknown colour"},
    {"BadHexDigit", "\"1 1 1 1\", \"a c #12345G\", \"a\"", "unknown colour"},
    {"TwelveHexDigits", "\"1 1 1 1\", \"a c #FFFF00000000\", \"a\"", "unknown colour"},
    {"RepeatedCode", "\"1 1 2 1\", \"a c #000\", \"a c #fff\", \"a\"", "repeats"},
    {"ShortRow", "\"3 1 1 1\", \"a c #000\", \"aa\"", "row 1 has 2 characters, not 3"},
    {"LongRow", "\"2 2 1 1\", \"a c #000\", \"aa\", \"aaa\"", "row 2 has 3"},
    {"HalfPixelInRow", "\"2 1 1 2\", \"aa c #000\", \"aaa\"", "row 1"},
    {"UnknownPixelCode", "\"2 1 1 1\", \"a c #000\", \"ab\"", "unknown pixel code 'b'"},
    {"UnprintablePixelCode", "\"1 1 1 1\", \"a c #000\", \"\x01\"", "\\x01"},
};

class XpmMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(XpmMalformedTest, ThrowsAResourceErrorNamingTheFault) {
  // The exception is caught by hand because the message has to be inspected too. An exception of
  // another type leaves the test body, and the framework reports it as a failure.
  try {
    platform::ParseXpm(GetParam().text);
    FAIL() << "no error for " << GetParam().text;
  } catch (const platform::EResourceError& error) {
    EXPECT_NE(error.Message().find(GetParam().fault), std::string::npos) << error.Message();
  }
}

// The case name becomes part of the test name, so each must be unique and free of blanks and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Inputs, XpmMalformedTest, testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XpmTest, EveryTruncationOfAPictureThrowsOrParses) {
  // Cutting the text anywhere must give a clean error, never a read past the
  // end; only the text complete up to its last row can still parse.
  std::string_view whole = kSmall;
  // This is the closing quote of the last pixel row. A cut of exactly this size drops the quote
  // and leaves the string open, so it must throw; one character more completes the row, and the
  // missing brace and semicolon do not matter.
  std::size_t last_quote = whole.rfind('"');
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::string cut(whole.substr(0, size));
    if (size > last_quote) {
      EXPECT_NO_THROW(platform::ParseXpm(cut)) << size;
    } else {
      EXPECT_THROW(platform::ParseXpm(cut), platform::EResourceError) << size;
    }
  }
}

// A side of 4096 is the largest accepted, while the malformed table refuses 4097. The pixel code
// is itself '#', so the reader must tell it from the colour's '#' by position.
TEST(XpmTest, LargestPictureParses) {
  std::string text = "\"4096 2 1 1\",\n\"# c #123456\",\n";
  for (int row = 0; row < 2; ++row) text += '"' + std::string(4096, '#') + "\",\n";
  Picture picture = platform::ParseXpm(text);
  EXPECT_EQ(picture.width, 4096);
  EXPECT_EQ(picture.At(4095, 1), 0xFF123456u);
}

}  // namespace
