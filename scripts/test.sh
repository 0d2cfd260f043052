#!/bin/sh
# Installs what is missing, builds Trundel with its tests and runs the whole
# suite. GUI tests bring up their own virtual displays.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" test
build="$root/build-tests"
# The test build's home page is on the loopback, where nothing listens on that
# port: the first load of every test process fails at once, off the network.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHomePageAddress=http://127.0.0.1:47813/ >/dev/null
cmake --build "$build"
cd "$build"
jobs=$(nproc)
ctest --output-on-failure -j "$jobs" --timeout 300
