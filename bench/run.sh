#!/bin/sh
# The benchmark: builds the browser with its home page on the benchmark's
# loopback server, and the bare WebKitGTK program it is measured against, then
# runs bench/bench.py on a virtual display of its own and prints the table.
#   bench/run.sh [--runs N] [--skip-hops] [--compare OTHER_TRUNDEL] ...
# The build goes to build-bench/ (TRUNDEL_BENCH_BUILD names another folder).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TRUNDEL_BENCH_BUILD:-$root/build-bench}
port=47820

"$root/scripts/setup.sh" bench
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRUNDEL_TESTS=OFF \
  -DHomePageAddress="http://127.0.0.1:$port/home" >/dev/null
cmake --build "$build" --target trundel bench_reference

set -- "$root/tests/with_display.sh" python3 "$root/bench/bench.py" --port "$port" \
  --trundel "$build/trundel" --reference "$build/bench/bench_reference" "$@"
# A desktop session has a message bus; without one every program would first
# try, and fail, to start one.
if command -v dbus-run-session >/dev/null 2>&1; then
  set -- dbus-run-session -- "$@"
fi
exec "$@"
