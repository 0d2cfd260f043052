// The name a page suggests for a download, as the save dialog offers it.
#include <gtest/gtest.h>

#include <string>

#include <glib.h>

#include "platform/testing.h"

namespace {

// One input and the exact name expected for it. The name field becomes the suffix of the test's
// name, so it must be unique and hold only letters, digits or underscores.
struct NameCase {
  const char* name;
  std::string suggested;
  std::string offered;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.name; }

// Only what follows the last slash or backslash counts, and its leading dots are dropped:
// ../../.bashrc leaves .bashrc, then bashrc. When nothing remains, as with folder/, a fallback
// name is expected. Literals are split after \x7f and \xff because the hex escape would otherwise
// take in the b that follows.
const NameCase kNameCases[] = {
    {"Plain", "report.txt", "report.txt"},
    {"Cyrillic", "отчёт за май.pdf", "отчёт за май.pdf"},
    {"UpwardPath", "../../.bashrc", "bashrc"},
    {"AbsolutePath", "/home/user/.profile", "profile"},
    {"BackslashPath", "..\\..\\setup.exe", "setup.exe"},
    {"HiddenName", ".evil.desktop", "evil.desktop"},
    {"OnlyDots", "...", "загрузка"},
    {"Empty", "", "загрузка"},
    {"TrailingSlash", "folder/", "загрузка"},
    {"ControlCharacters", "a\x01\x1f\x7f" "b\r\n.txt", "ab.txt"},
    {"NewlineBeforeDot", "\n.bashrc", "bashrc"},
    {"DirectionOverride", "photo\u202Etxt.exe", "phototxt.exe"},
    {"LeadingBlanks", "  .x.sh  ", "x.sh"},
    {"InvalidUtf8", "a\xff" "b.txt", "a\uFFFDb.txt"},
    {"PercentEscapesKept", "%2F..%2Fevil.txt", "%2F..%2Fevil.txt"},
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, SuggestedNameIsOfferedClean) {
  EXPECT_EQ(platform::CleanFileName(GetParam().suggested), GetParam().offered);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNameTest, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FileNameLengthTest, LongNameIsCutBetweenCharactersAndKeepsItsExtension) {
  std::string stem;
  for (int i = 0; i < 150; ++i) stem += "ж";  // two bytes each
  std::string offered = platform::CleanFileName(stem + ".tar.gz");
  EXPECT_LE(offered.size(), 200u);
  EXPECT_GE(offered.size(), 190u);
  // The stem alone is 300 bytes, so .tar goes with the part cut off and just .gz stays: 98 letters
  // and .gz make 199 bytes.
  EXPECT_TRUE(offered.ends_with("ж.gz")) << offered;
  EXPECT_TRUE(g_utf8_validate(offered.data(), static_cast<gssize>(offered.size()), nullptr));
}

}  // namespace
