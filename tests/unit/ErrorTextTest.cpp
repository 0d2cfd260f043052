/*
 * Checks the wording of two error texts byte by byte: the one for the ordinary error box and the
 * one for a failed start. Each has a table of named rows that a parameterized test runs through,
 * comparing the whole result. The tables differ on purpose in when a full stop is added. A
 * separate test covers offsets wider than 32 bits.
 */
#include "app/ErrorText.h"

#include <gtest/gtest.h>

#include <string>

using platform::operator""_a;

namespace {

struct BoxCase {
  const char* name;
  std::string message;
  std::string expected;
};

// Test names show the case, not its bytes.
void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

// Bytes above '.' gain a full stop; '.' itself and everything below it
// (blank, '!', ')', ',') do not.
const BoxCase kBoxCases[] = {
    {"LatinLetter", "Cannot open file x", "Cannot open file x."},
    {"Digit", "OLE error 80004005", "OLE error 80004005."},
    {"Question", "Why?", "Why?."},
    {"Colon", "Reason:", "Reason:."},
    {"Slash", "a/b/", "a/b/."},
    {"Period", "Done.", "Done."},
    {"Exclamation", "Stop!", "Stop!"},
    {"Parenthesis", "(see above)", "(see above)"},
    {"Comma", "one,", "one,"},
    {"Hyphen", "a-", "a-"},
    {"Space", "trailing ", "trailing "},
    {"Empty", "", ""},
    {"CyrillicLetter", std::string("Ошибка"_a), std::string("Ошибка."_a)},
    {"CyrillicYo", std::string("Ё"_a), std::string("Ё."_a)},
    {"ByteFF", "x\xFF", "x\xFF."},
    {"Byte80", "x\x80", "x\x80."},
};

// The rows with bytes 80 and FF matter where char is signed: there they would compare as negative,
// below '.', and wrongly get no full stop.
class ErrorBoxTextTest : public testing::TestWithParam<BoxCase> {};

TEST_P(ErrorBoxTextTest, AppendsAFullStopAfterBytesAbovePeriod) {
  EXPECT_EQ(app::ErrorBoxText(GetParam().message), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextTest, testing::ValuesIn(kBoxCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The inputs of one startup failure and its complete text, including the line break.
struct StartupCase {
  const char* name;
  const char* kind;
  const char* module;
  std::uintptr_t offset;
  std::string message;
  std::string expected;
};

// Test names show the case, not its bytes.
void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

// The offset is padded with zeros and written in upper case, so 0x1A2B becomes 00001A2B. An empty
// message keeps the line break but gains no full stop. The module is printed as given, path
// included.
const StartupCase kStartupCases[] = {
    {"PaddedOffsetAndFullStop", "EDisplayError", "trundel", 0x1A2B, "cannot open display",
     "Exception EDisplayError in module trundel at 00001A2B.\ncannot open display."},
    {"MessageWithFullStopKeepsIt", "EResourceError", "/usr/local/bin/trundel", 0xDEADBEEF,
     "Picture missing.", "Exception EResourceError in module trundel at DEADBEEF.\nPicture missing."},
    // Unlike the standard box, any last byte other than '.' gains one.
    {"ExclamationGainsFullStop", "Exception", "trundel", 0, "Stop!",
     "Exception Exception in module trundel at 00000000.\nStop!."},
    {"EmptyMessage", "EAbort", "./trundel", 0xFFFFFFFF, "",
     "Exception EAbort in module trundel at FFFFFFFF.\n"},
    {"CyrillicMessage", "EFileOpenError", "trundel", 0x10, std::string("Не найден"_a),
     "Exception EFileOpenError in module trundel at 00000010.\n" + std::string("Не найден."_a)},
};

class StartupFailureTextTest : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupFailureTextTest, FormatsKindModuleOffsetAndMessage) {
  const StartupCase& c = GetParam();
  EXPECT_EQ(app::StartupFailureText(c.kind, c.module, c.offset, c.message), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Failures, StartupFailureTextTest, testing::ValuesIn(kStartupCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Only the low 32 bits are printed: 0x7F0040ABCD appears as 0040ABCD, without the 7F.
TEST(StartupFailureOffsetTest, OffsetIsAlwaysEightDigits) {
  // Shifting a 32-bit value by 32 is undefined, so the wide offset is only built where pointers
  // are wider; elsewhere the test reports itself as skipped.
  if constexpr (sizeof(std::uintptr_t) > 4) {
    std::uintptr_t wide_offset = (std::uintptr_t{0x7F} << 32) | 0x0040ABCDu;
    EXPECT_EQ(app::StartupFailureText("Exception", "trundel", wide_offset, "x"),
              "Exception Exception in module trundel at 0040ABCD.\nx.");
  } else {
    GTEST_SKIP() << "pointers are 32 bits wide";
  }
}

}  // namespace
