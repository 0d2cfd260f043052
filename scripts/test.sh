#!/bin/sh
# Installs what is missing, builds Trundel with its tests and runs the whole
# suite, in three parts:
#   1. every test of a normal build;
#   2. the same tests built with AddressSanitizer and UndefinedBehaviorSanitizer
#      (the slowest GUI tests, which mostly wait, are left to part 1);
#   3. a short run of every fuzz target (TRUNDEL_FUZZ_SECONDS each, default 10).
# GUI tests bring up their own virtual displays. Every part runs even when an
# earlier one fails; the exit status says whether all passed.
# The build folders are build-tests/, build-tests-sanitize/ and
# build-tests-fuzz/ (TRUNDEL_TEST_BUILD names another first folder).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
build=${TRUNDEL_TEST_BUILD:-$root/build-tests}
jobs=$(nproc)
failed=""
started=$(date +%s)
# Seconds since the test command started, for each part's heading.
elapsed() { echo "$(( $(date +%s) - started )) s"; }

# The test build's home page is on the loopback, where nothing listens on that
# port: the first load of every test process fails at once, off the network.
# The port is below 1024, so that no test server, which asks the system for
# any free port and gets one from the ephemeral range (32768-60999), can ever
# be listening there while a parallel test expects the load to fail.
configure() {
  folder=$1
  shift
  cmake -S "$root" -B "$folder" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHomePageAddress=http://127.0.0.1:1000/ "$@" >/dev/null
}

echo "== 1. tests"
configure "$build"
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j "$jobs" --timeout 300) || failed="$failed tests"

echo "== 2. ($(elapsed)) tests under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitize="$build-sanitize"
configure "$sanitize" -DTRUNDEL_SANITIZE=ON
cmake --build "$sanitize"
# Whole stacks, so that each suppression matches only leaks inside the library
# it names (see tests/sanitizer/lsan.supp); a report fails the test.
ASAN_OPTIONS="fast_unwind_on_malloc=0:malloc_context_size=30"
LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
# Left out: the tests labelled "slow" (marked in their sources, tests/support/Slow.h), which run further
# copies of the program or wait out timers.
# A test whose only fault is the leak checker's own crash at exit runs again,
# once (tests/sanitizer/rerun_tracer_crashes.sh).
(cd "$sanitize" && ctest --output-on-failure -j "$jobs" --timeout 600 -LE slow) ||
  "$root/tests/sanitizer/rerun_tracer_crashes.sh" "$sanitize" --timeout 600 || failed="$failed sanitizers"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

echo "== 3. ($(elapsed)) fuzz targets"
"$root/tests/fuzz/run.sh" "$build-fuzz" "${TRUNDEL_FUZZ_SECONDS:-10}" || failed="$failed fuzzing"

if [ -n "$failed" ]; then
  echo "test: FAILED:$failed ($(elapsed))" >&2
  exit 1
fi
echo "test: all passed ($(elapsed))"
