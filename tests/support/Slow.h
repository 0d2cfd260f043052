// Marks for the "slow" label, which lets a run leave out the suites that
// start further copies of the program or wait out timers (ctest -LE slow).
// The label is read from these marks in the test sources when ctest starts
// (tests/CMakeLists.txt); each mark also names a class the test framework
// made for the suite or the test, so a renamed suite or test no longer builds
// until its mark follows.
#pragma once

#include <gtest/gtest.h>

#include <type_traits>

// Every test of a fixture's suite; put after the fixture.
#define SLOW_SUITE(Fixture) static_assert(std::is_class_v<Fixture>, "a slow suite's fixture")
// One test; put after it.
#define SLOW_TEST(Suite, Name) \
  static_assert(std::is_class_v<GTEST_TEST_CLASS_NAME_(Suite, Name)>, "a slow test")
// One test that may also take longer than the usual timeout, in seconds.
#define SLOW_TEST_WITH_TIMEOUT(Suite, Name, Seconds) SLOW_TEST(Suite, Name)
