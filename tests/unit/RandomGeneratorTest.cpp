#include "app/RandomGenerator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <vector>

namespace {

struct DrawStep {
  std::uint32_t range;
  std::uint32_t state;   // the state after the draw
  std::uint32_t result;
};

struct SeedCase {
  const char* name;
  std::uint32_t seed;
  std::vector<DrawStep> steps;
};

// Test names show the case, not its bytes.
void PrintTo(const SeedCase& c, std::ostream* out) { *out << c.name; }

// Each expected value worked out from state' = state * 134775813 + 1 (mod 2^32)
// and result = (state' * range) div 2^32, with 2^32 = 4294967296.
const SeedCase kSeedCases[] = {
    // seed 0:
    //   state1 = 0 * 134775813 + 1 = 1;            1 * 100 = 100, div 2^32 = 0
    //   state2 = 1 * 134775813 + 1 = 134775814;    134775814 * 100 = 13477581400,
    //                                              div 2^32 = 3 (3 * 2^32 = 12884901888)
    //   state3 = 134775814 * 134775813 + 1 = 18164519904586783
    //          = 4229256 * 2^32 + 3698175007, so 3698175007;
    //            3698175007 * 100 = 369817500700, div 2^32 = 86 (86 * 2^32 = 369367187456)
    {"Zero", 0, {{100, 1, 0}, {100, 134775814, 3}, {100, 3698175007u, 86}}},
    // seed 12345:
    //   state1 = 12345 * 134775813 + 1 = 1663807411486
    //          = 387 * 2^32 + 1655067934, so 1655067934;
    //            1655067934 * 10 = 16550679340, div 2^32 = 3 (3 * 2^32 = 12884901888)
    //   state2 = 1655067934 * 134775813 + 1 = 223063126375080343
    //          = 51935931 * 2^32 + 1242767767, so 1242767767;
    //            1242767767 * 10 = 12427677670, div 2^32 = 2 (2 * 2^32 = 8589934592)
    {"Small", 12345, {{10, 1655067934u, 3}, {10, 1242767767u, 2}}},
    // seed 2^32 - 1, that is -1 mod 2^32:
    //   state1 = -134775813 + 1 = 2^32 - 134775812 = 4160191484;
    //            4160191484 * 1000 = 4160191484000, div 2^32 = 968 (968 * 2^32 = 4157528342528)
    //   state2 = 4160191484 * 134775813 + 1 = 560693189491776493
    //          = 130546556 * 2^32 + 866343917, so 866343917;
    //            866343917 * 1000 = 866343917000, div 2^32 = 201 (201 * 2^32 = 863288426496)
    {"AllOnes", 0xFFFFFFFFu, {{1000, 4160191484u, 968}, {1000, 866343917u, 201}}},
};

class RandomGeneratorSeedTest : public testing::TestWithParam<SeedCase> {};

TEST_P(RandomGeneratorSeedTest, FirstDrawsFollowTheFormula) {
  app::RandomGenerator generator;
  generator.Seed(GetParam().seed);
  EXPECT_EQ(generator.State(), GetParam().seed);
  for (std::size_t i = 0; i < GetParam().steps.size(); ++i) {
    const DrawStep& step = GetParam().steps[i];
    EXPECT_EQ(generator.Draw(step.range), step.result) << "draw " << i;
    EXPECT_EQ(generator.State(), step.state) << "draw " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomGeneratorSeedTest, testing::ValuesIn(kSeedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RandomGeneratorTest, RangeZeroYieldsZeroAndStillAdvances) {
  app::RandomGenerator generator;
  generator.Seed(1);
  EXPECT_EQ(generator.Draw(0), 0u);
  EXPECT_EQ(generator.State(), 134775814u);  // 1 * 134775813 + 1
  EXPECT_EQ(generator.Draw(0), 0u);
  EXPECT_EQ(generator.State(), 3698175007u);  // as the second step from seed 0 above
}

TEST(RandomGeneratorTest, RangeOneAlwaysYieldsZero) {
  app::RandomGenerator generator;
  generator.Seed(0xDEADBEEFu);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(generator.Draw(1), 0u) << "draw " << i;
}

TEST(RandomGeneratorTest, LargeRangesUseTheUpperHalfOfTheFullProduct) {
  // With range 2^32 - 1 the product is state * 2^32 - state, whose upper half
  // is state - 1 for any non-zero state; a 32-bit product would lose it.
  app::RandomGenerator generator;
  generator.Seed(0xFFFFFFFFu);
  EXPECT_EQ(generator.Draw(0xFFFFFFFFu), 4160191484u - 1);
  // Range 2^31 halves the state: 866343917 div 2 = 433171958.
  EXPECT_EQ(generator.Draw(0x80000000u), 433171958u);
  EXPECT_EQ(generator.State(), 866343917u);
}

TEST(RandomGeneratorTest, DrawsStayInRange) {
  app::RandomGenerator generator;
  generator.Seed(42);
  for (std::uint32_t range : {2u, 3u, 7u, 1000u, 86400000u, 0x7FFFFFFFu, 0xFFFFFFFFu})
    for (int i = 0; i < 200; ++i) ASSERT_LT(generator.Draw(range), range) << "range " << range;
}

// Whole seconds since UTC midnight by the C library's calendar, to check the
// clock seed against a second source (a local-time seed would fail it).
std::uint32_t UtcSecondOfDay() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  return static_cast<std::uint32_t>((utc.tm_hour * 60 + utc.tm_min) * 60 + utc.tm_sec);
}

TEST(RandomGeneratorTest, ClockSeedIsTheUtcTimeOfDayInMilliseconds) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::uint32_t before = UtcSecondOfDay();
    std::uint32_t milliseconds = app::MillisecondsSinceUtcMidnight();
    std::uint32_t after = UtcSecondOfDay();
    EXPECT_LT(milliseconds, 86400000u);
    if (after < before) continue;  // midnight passed between the readings
    EXPECT_GE(milliseconds, before * 1000);
    EXPECT_LT(milliseconds, (after + 1) * 1000);
    return;
  }
  FAIL() << "the clock kept passing midnight";
}

}  // namespace
