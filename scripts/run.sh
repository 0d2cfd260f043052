#!/bin/sh
# Installs what is missing, builds Trundel and starts it in resources/, where
# it finds its remark list Repl.dat.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRUNDEL_TESTS=OFF >/dev/null
cmake --build "$root/build"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display. Start the browser on a virtual one with:" >&2
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' $0" >&2
  exit 1
fi
cd "$root/resources"
exec "$root/build/trundel"
