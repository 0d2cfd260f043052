#!/bin/sh
# Runs one command on a virtual display of its own and stops the display after.
# Xvfb picks a free display number itself (-displayfd), so parallel runs never
# collide.
set -eu
dir=$(mktemp -d)
# The engine's network process may still be writing the run's website data
# (below) for a moment after the test has ended: the folder is removed again
# until it is gone, and a failure to remove it is no failure of the test.
cleanup() {
  kill "$xvfb" 2>/dev/null || true
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$dir" 2>/dev/null && return 0
    sleep 0.2
  done
  return 0
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
i=0
while [ ! -s "$dir/display" ]; do
  i=$((i + 1))
  if [ "$i" -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    cat "$dir/log" >&2
    echo "with_display: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
# Website data (cookies, storage, the cache) of this run alone, never the
# user's: parallel tests would otherwise share one cookie jar.
XDG_DATA_HOME="$dir/data"
XDG_CACHE_HOME="$dir/cache"
export XDG_DATA_HOME XDG_CACHE_HOME
status=0
"$@" || status=$?
exit "$status"
