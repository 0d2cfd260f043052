#!/bin/sh
# After a failed sanitizer run: runs again, once, each failed test whose only
# fault was LeakSanitizer's own crash while it stopped the process's threads
# for its scan at exit ("Tracer caught signal 11 ... LeakSanitizer has
# encountered a fatal error"), which happens when one of the engine's threads
# is ending at that moment. The test itself had passed; a test with any other
# failure is not run again. Exits 0 when nothing else failed and every rerun
# passed.
#   rerun_tracer_crashes.sh BUILD_FOLDER [ctest options...]
set -eu
build=$1
shift
log="$build/Testing/Temporary/LastTest.log"
failed="$build/Testing/Temporary/LastTestsFailed.log"
[ -f "$failed" ] && [ -f "$log" ] || exit 1
# Lines of "NUMBER:NAME"; a parameterised test's name has blanks in it.
numbers=""
while IFS= read -r line; do
  number=${line%%:*}
  name=${line#*:}
  # The test's section of the log: from its "Testing:" line to the next one.
  section=$(awk -v name="$name" '
    / Testing: / { inside = (substr($0, index($0, "Testing: ") + 9) == name) }
    inside { print }' "$log")
  if printf '%s\n' "$section" | grep -q "LeakSanitizer has encountered a fatal error" &&
     printf '%s\n' "$section" | grep -q "^\[  PASSED  \] 1 test" &&
     ! printf '%s\n' "$section" | grep -q "^\[  FAILED  \]\|ERROR: AddressSanitizer\|runtime error:\|ERROR: LeakSanitizer: detected"; then
    numbers="$numbers,$number"
    echo "rerun_tracer_crashes: once more, after the leak checker's own crash: $name"
  else
    echo "rerun_tracer_crashes: $name failed by itself" >&2
    exit 1
  fi
done < "$failed"
[ -n "$numbers" ] || exit 1
# By number: no range, only the tests listed.
cd "$build" && ctest --output-on-failure --no-tests=error -I "0,0,0$numbers" "$@"
