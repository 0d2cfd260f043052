#!/bin/sh
# Builds the Debian package from the build and checks its control fields and
# every file it holds.
#
#   check_package.sh <build dir> <source dir> <CompanyName> <LegalCopyright> <Maintainer>
set -eu
build=$1 source=$2 company=$3 copyright=$4 maintainer=$5
. "$source/tests/install/expected.sh"
need_tools cpack dpkg-deb dpkg-shlibdeps readelf desktop-file-validate appstreamcli identify compare convert lintian

work=$(mktemp -d /tmp/trundel-package.XXXXXX)
trap 'rm -rf "$work"' EXIT INT TERM
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; echo "FAIL: cpack failed" >&2; exit 1; }
deb=$(ls "$work/out"/trundel_1.0.0.0_*.deb)

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = "trundel" ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "1.0.0.0" ] || fail "Version is '$(field Version)'"
[ "$(field Section)" = "web" ] || fail "Section is '$(field Section)'"
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer is '$(field Maintainer)', not '$maintainer'"
[ -n "$(field Description)" ] || fail "the package has no description"
# Dependencies come from the libraries the executable links.
depends=$(field Depends)
for library in libc6 libgtk-3-0 libwebkit2gtk-4.1-0 libstdc++6; do
  echo "$depends" | grep -q "\\b$library\\b" || fail "Depends lacks $library: $depends"
done

dpkg-deb -x "$deb" "$work/root"
remarks="$source/resources/Repl.dat"
{
  echo "usr/bin/trundel"
  echo "usr/lib/trundel/web-extensions/libtrundel-page.so"
  echo "usr/lib/trundel/web-extensions/locale/ru/LC_MESSAGES/WebKitGTK-4.1.mo"
  echo "usr/share/applications/$app_id.desktop"
  icon_files usr/share
  echo "usr/share/man/man1/trundel.1.gz"
  echo "usr/share/doc/trundel/copyright"
  echo "usr/share/doc/trundel/changelog.gz"
  echo "usr/share/metainfo/$app_id.metainfo.xml"
  [ -f "$remarks" ] && echo "usr/share/trundel/Repl.dat"
} | check_file_set "$work/root"
[ -d "$work/root/usr/share/trundel" ] || fail "the package lacks the data folder /usr/share/trundel"
if [ -f "$remarks" ]; then
  cmp -s "$remarks" "$work/root/usr/share/trundel/Repl.dat" || fail "the packaged Repl.dat differs from $remarks"
fi

program="$work/root/usr/bin/trundel"
check_version_block "$program" "$company" "$copyright"
file_version=$(version_block_of "$program" | sed -n 's/^FileVersion=//p')
[ "$file_version" = "$(field Version)" ] || fail "the package's version differs from the block's '$file_version'"
check_desktop_entry "$work/root/usr/share/applications/$app_id.desktop" /usr/bin/trundel /usr/share/trundel
check_metainfo "$work/root/usr/share/metainfo/$app_id.metainfo.xml" "$file_version" "$company"
check_icon "$work/root/usr/share/icons/hicolor/32x32/apps/trundel.png" "$source/resources/pictures/icon.png"
check_icons "$work/root/usr/share/icons/hicolor" "$source/resources/pictures/icon.png"
check_documents "$work/root/usr/share" "$company"

# The release build is hardened as Debian builds its packages, and the
# package passes Debian's own checks without an error or a warning. A debug
# or sanitizer build is neither.
cache="$build/CMakeCache.txt"
if grep -q '^CMAKE_BUILD_TYPE:STRING=Debug$' "$cache" || grep -q '^TRUNDEL_SANITIZE:BOOL=ON$' "$cache"; then
  [ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
  echo "package $(basename "$deb"): all checks passed (a debug or sanitizer build: no hardening or lintian checks)"
  exit 0
fi
readelf -h "$program" | grep -q 'Type:.*DYN' || fail "the program is not a position-independent executable"
readelf -d "$program" | grep -q 'BIND_NOW' || fail "the program is not linked with -z now"
readelf -lW "$program" | grep -q 'GNU_RELRO' || fail "the program is not linked with -z relro"
readelf -sW "$program" | grep -q '__stack_chk_fail' || fail "the program is not built with stack protection"
readelf -sW "$program" | grep -q '_chk@' || fail "the program calls no checked buffer function (_FORTIFY_SOURCE)"
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 ||
  { fail "lintian finds errors or warnings:"; cat "$work/lintian.log" >&2; }

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "package $(basename "$deb"): all checks passed"
