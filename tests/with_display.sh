#!/bin/sh
# Runs one command on a virtual display of its own and stops the display after.
# The display's number is drawn at random from a wide range, and another is
# drawn when that one is taken, so parallel runs never collide. The lowest free
# number (Xvfb's own choice) would be the one a display of a test just ended
# gave up, and a server still going away can unlink the new one's socket file:
# the clients outside still reach it (by its abstract socket), but not the
# engine's web process, whose sandbox has a network namespace of its own and
# sees only the file.
set -eu
dir=$(mktemp -d)
# The engine's network process may still be writing the run's website data
# (below) for a moment after the test has ended: the folder is removed again
# until it is gone, and a failure to remove it is no failure of the test.
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$dir" 2>/dev/null && return 0
    sleep 0.2
  done
  return 0
}
xvfb=
trap cleanup EXIT INT TERM
for try in 1 2 3 4 5 6 7 8 9 10; do
  number=$(( $(od -An -N2 -tu2 /dev/urandom) % 20000 + 100 ))
  [ -e "/tmp/.X$number-lock" ] && continue
  : >"$dir/display"
  Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$dir/display" 2>"$dir/log" &
  xvfb=$!
  i=0
  while [ ! -s "$dir/display" ] && kill -0 "$xvfb" 2>/dev/null && [ "$i" -le 200 ]; do
    i=$((i + 1))
    sleep 0.05
  done
  if [ -s "$dir/display" ] && [ -S "/tmp/.X11-unix/X$number" ]; then
    break
  fi
  kill "$xvfb" 2>/dev/null || true
  xvfb=
done
if [ -z "$xvfb" ]; then
  cat "$dir/log" >&2
  echo "with_display: Xvfb did not start" >&2
  exit 1
fi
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
