#!/bin/sh
# Installs the Debian packages that building and running (and, with "test",
# testing; with "bench", the benchmark) need, only those that are missing.
# Nothing beyond a minimal Debian 12 is assumed. Uses sudo when not run as root.
set -eu

# xvfb and xauth: run.sh's hint and the README start the browser on a virtual
# display through xvfb-run, which needs both (xauth is only a recommendation of
# xvfb). file and dpkg-dev: cpack's Debian generator reads the executable's
# libraries with them (README's packaging commands). The Russian message
# catalogues of the toolkit (libgtk-3-common), of GIO's errors
# (libglib2.0-data, only a recommendation of libglib2.0-0), of TLS and of the
# network library come with these; the engine's with the engine. bubblewrap
# and xdg-dbus-proxy run the engine's web processes in its sandbox (they are
# the engine's own dependencies, named here because the program needs them).
# libsqlite3-dev: the program puts the engine's cookie jar in write-ahead mode.
# gettext: the build makes the engine's Russian texts (msgunfmt, msgcat, msgfmt).
build_packages="build-essential cmake ninja-build pkg-config libgtk-3-dev libwebkit2gtk-4.1-dev
  libsqlite3-dev bubblewrap xdg-dbus-proxy gettext
  fonts-dejavu-core fonts-liberation adwaita-icon-theme xvfb xauth file dpkg-dev
  libgtk-3-common libglib2.0-data glib-networking-common libsoup-3.0-common"
test_packages="googletest libgtest-dev libsoup-3.0-dev x11-utils x11-xkb-utils openbox xdotool
  imagemagick desktop-file-utils appstream binutils clang libclang-rt-14-dev weston xwayland
  lintian man-db at-spi2-core dbus-daemon libatspi2.0-dev
  mutter xfwm4 kwin-x11 kwin-style-breeze marco mate-settings-daemon-common metacity icewm fluxbox
  poppler-utils nettle-dev"
# nettle-dev: the test server checks the password of an NTLM answer (MD4,
# HMAC-MD5).
# poppler-utils gives the print test pdftotext, to read back what was printed.
# x11-xkb-utils gives the keyboard layout tests setxkbmap; lintian checks the
# package, man the manual page; at-spi2-core and dbus-daemon give the screen
# reader test its desktop accessibility bus.
# The window managers the window-rule tests run the program under, besides
# openbox: mutter (GNOME), xfwm4 (Xfce), kwin-x11 (KDE) with its Breeze
# decoration (kwin-style-breeze: without a decoration KWin draws no frames, and
# the whole breeze package would bring the widget style and icons too), marco
# (MATE; it stops at once without the schemas of mate-settings-daemon-common),
# metacity, icewm and fluxbox. About 55 MB to download together.
# surf is a further browser on the same engine for the benchmark to compare;
# openbox is the window manager the benchmark runs the programs under.
bench_packages="xvfb xauth x11-utils xdotool openbox python3 dbus-daemon surf"

wanted="$build_packages"
case "${1:-}" in
  test) wanted="$wanted $test_packages" ;;
  bench) wanted="$wanted $bench_packages" ;;
esac

missing=""
for package in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $package"
  fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1; then
  as_root="sudo"
else
  echo "setup: these packages are missing and neither root nor sudo is at hand:$missing" >&2
  exit 1
fi
echo "setup: installing$missing"
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
