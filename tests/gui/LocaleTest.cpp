// The toolkit's and the engine's own texts are Russian whatever locale the
// user runs the program under, the bare C locale and locales the machine
// does not have included, while numbers and dates keep the user's format.
// Each row runs tests/probes/russian_texts_probe.cpp, the whole program with
// its real dialogs, under that environment.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/Desktop.h"
#include "support/Slow.h"

using testing_support::ChildProcess;

namespace {

struct Row {
  const char* label;
  std::vector<std::string> environment;
  // The locale the user's numbers are written in when the machine has it.
  const char* numeric;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.label; }

// Whether this machine has the locale (C and C.UTF-8 always; ru_RU.UTF-8
// and en_US.UTF-8 only when generated).
bool Installed(const std::string& name) {
  locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (!locale) return false;
  freelocale(locale);
  return true;
}

std::map<std::string, std::string> ReportedLocale(const std::string& output) {
  std::map<std::string, std::string> values;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("locale ", 0) != 0) continue;
    std::string rest = line.substr(7);
    auto space = rest.find(' ');
    values[rest.substr(0, space)] = space == std::string::npos ? "" : rest.substr(space + 1);
  }
  return values;
}

class LocaleTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/trundel-locale-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
  std::filesystem::path folder_;
};
SLOW_SUITE(LocaleTest);

TEST_P(LocaleTest, ToolkitAndEngineTextsAreRussian) {
  const Row& row = GetParam();
  const std::vector<std::string> unset = {"LANG",        "LANGUAGE",     "LC_ALL",     "LC_CTYPE",    "LC_NUMERIC",
                                          "LC_TIME",     "LC_COLLATE",   "LC_MONETARY", "LC_MESSAGES", "LC_PAPER",
                                          "LC_NAME",     "LC_ADDRESS",   "LC_TELEPHONE", "LC_MEASUREMENT",
                                          "LC_IDENTIFICATION"};
  ChildProcess probe({TRUNDEL_LOCALE_PROBE}, folder_, unset, row.environment);
  std::optional<int> status = probe.WaitForExit(std::chrono::minutes(4));
  ASSERT_EQ(status, 0) << "the probe failed under " << testing::PrintToString(row.environment) << ":\n" << probe.Stdout() << probe.Stderr();

  auto reported = ReportedLocale(probe.Stdout());
  EXPECT_EQ(reported["LANGUAGE"], "ru");
  EXPECT_NE(reported["LC_MESSAGES"], "C");
  EXPECT_NE(reported["LC_MESSAGES"], "POSIX");
  const std::string numeric = Installed(row.numeric) ? row.numeric : "C.UTF-8";
  std::string expected_numeric = numeric == "POSIX" ? "C" : numeric;
  EXPECT_EQ(reported["LC_NUMERIC"], expected_numeric);
  EXPECT_EQ(reported["LC_TIME"], expected_numeric);
  EXPECT_EQ(reported["LC_COLLATE"], expected_numeric);
  if (expected_numeric.rfind("C", 0) == 0) {
    EXPECT_EQ(reported["number"], "2.5");
  }
}

// ru_RU.UTF-8 and en_US.UTF-8 are not generated on a minimal machine: the
// rows then check the program's way round a missing locale.
const Row Rows[] = {
    {"C", {"LANG=C"}, "C"},
    {"AllPosix", {"LC_ALL=POSIX", "LANG=C.UTF-8"}, "POSIX"},
    {"NoVariables", {}, "C"},
    {"MessagesC", {"LANG=C.UTF-8", "LC_MESSAGES=C", "LANGUAGE=de"}, "C.UTF-8"},
    {"English", {"LANG=en_US.UTF-8"}, "en_US.UTF-8"},
    {"Russian", {"LANG=ru_RU.UTF-8"}, "ru_RU.UTF-8"},
};
INSTANTIATE_TEST_SUITE_P(Environments, LocaleTest, ::testing::ValuesIn(Rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.label); });

}  // namespace
