// The text of a failing browser control call: its description without
// trailing blanks and full stops, else its status text, else its code.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/errors.h"

using platform::EBrowserError;
using platform::operator""_a;

namespace {

// One row: the three inputs of the error and the message expected from them.
struct MessageCase {
  const char* name;
  std::uint32_t code;
  std::string description;
  std::string status_text;
  std::string message;
};

// GoogleTest calls this to print a parameter, so a failure shows the row's name.
void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

// "Failed . .. " is trimmed to "Failed", so its status text goes unused. " . ." trims to nothing
// and the status text steps in, keeping its own full stop because only the description is trimmed.
// With both empty, 0x1A is padded to "0000001a".
const MessageCase kMessageCases[] = {
    {"DescriptionLosesItsFullStop", platform::E_FAIL_CODE, "Unspecified error.", "", "Unspecified error"},
    {"DescriptionLosesTrailingBlanksAndStops", platform::E_FAIL_CODE, "Failed . .. ", "status", "Failed"},
    {"InnerStopsStay", platform::E_FAIL_CODE, "a.b c.", "", "a.b c"},
    {"CyrillicDescription", platform::E_FAIL_CODE, std::string("Сбой."_a), "", std::string("Сбой"_a)},
    {"OnlyStopsGiveTheStatusText", platform::E_FAIL_CODE, " . .", "Not ready.", "Not ready."},
    {"NoTextsGiveTheCode", platform::E_FAIL_CODE, "", "", "OLE error 80004005"},
    {"CodeInEightLowerCaseDigits", 0x1Au, ".", "", "OLE error 0000001a"},
};

class BrowserErrorTest : public ::testing::TestWithParam<MessageCase> {};

TEST_P(BrowserErrorTest, MessageFollowsTheControlsRule) {
  const MessageCase& c = GetParam();
  EBrowserError error(c.code, c.description, c.status_text);
  EXPECT_EQ(error.Message(), c.message);
}

// The row's name becomes part of the test's name, so it must be unique and consist of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Texts, BrowserErrorTest, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

}  // namespace
