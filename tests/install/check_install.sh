#!/bin/sh
# Installs the build into a fresh prefix, as "cmake --install" does for a
# user, and checks every installed file; then starts the program the way the
# desktop does, from its desktop entry, and checks that it runs in the folder
# of its remark list. Run on a display of its own (tests/with_display.sh).
#
#   check_install.sh <build dir> <source dir> <CompanyName> <LegalCopyright>
set -eu
build=$1 source=$2 company=$3 copyright=$4
. "$source/tests/install/expected.sh"
need_tools cmake readelf desktop-file-validate appstreamcli identify compare convert gio

work=$(mktemp -d /tmp/trundel-install.XXXXXX)
program_pid=""
cleanup() {
  if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
# A space in the prefix: the desktop entry must quote the program's path.
prefix="$work/with space"
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install failed" >&2; exit 1; }

program="$prefix/bin/trundel"
data="$prefix/share/trundel"
desktop="$prefix/share/applications/$app_id.desktop"
metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
icon="$prefix/share/icons/hicolor/32x32/apps/trundel.png"
remarks="$source/resources/Repl.dat"

{
  echo "bin/trundel"
  echo "lib/trundel/web-extensions/libtrundel-page.so"
  echo "lib/trundel/web-extensions/locale/ru/LC_MESSAGES/WebKitGTK-4.1.mo"
  echo "share/applications/$app_id.desktop"
  icon_files share
  echo "share/man/man1/trundel.1.gz"
  echo "share/doc/trundel/copyright"
  echo "share/doc/trundel/changelog.gz"
  echo "share/metainfo/$app_id.metainfo.xml"
  [ -f "$remarks" ] && echo "share/trundel/Repl.dat"
} | check_file_set "$prefix"

[ -x "$program" ] || fail "$program is not executable"
[ -d "$data" ] || fail "the data folder $data is missing"
if [ -f "$remarks" ]; then
  cmp -s "$remarks" "$data/Repl.dat" || fail "$data/Repl.dat differs from $remarks"
fi

# The block must survive stripping, and the metadata must carry its version.
check_version_block "$program" "$company" "$copyright"
file_version=$(version_block_of "$program" | sed -n 's/^FileVersion=//p')
check_desktop_entry "$desktop" "\"$program\"" "$data"
check_metainfo "$metainfo" "$file_version" "$company"
check_icon "$icon" "$source/resources/pictures/icon.png"
check_icons "$prefix/share/icons/hicolor" "$source/resources/pictures/icon.png"
check_documents "$prefix/share" "$company"
appstreamcli validate-tree --no-net "$prefix" >"$work/tree.log" 2>&1 ||
  { fail "appstreamcli rejects the installed tree:"; cat "$work/tree.log" >&2; }

# Started from its entry, the program runs in the entry's Path, where it reads
# its remark list. The prefix is new, so the process is the one whose
# executable lies in it.
i=0
if ! gio launch "$desktop" >"$work/launch.log" 2>&1; then
  fail "gio launch failed:"
  cat "$work/launch.log" >&2
  i=100
fi
while [ -z "$program_pid" ] && [ "$i" -lt 100 ]; do
  for exe in /proc/[0-9]*/exe; do
    if [ "$(readlink "$exe" 2>/dev/null)" = "$program" ]; then
      program_pid=${exe#/proc/}
      program_pid=${program_pid%/exe}
      break
    fi
  done
  [ -n "$program_pid" ] || { sleep 0.1; i=$((i + 1)); }
done
if [ -z "$program_pid" ]; then
  fail "the program did not start from its desktop entry"
else
  cwd=$(readlink "/proc/$program_pid/cwd" || true)
  [ "$cwd" = "$data" ] || fail "the program runs in '$cwd', not in its data folder '$data'"
  # Its web process, started with it, loads the installed module, which no
  # other program names (the prefix is new).
  module="$prefix/lib/trundel/web-extensions/libtrundel-page.so"
  loaded="" i=0
  while [ -z "$loaded" ] && [ "$i" -lt 100 ]; do
    for comm in /proc/[0-9]*/comm; do
      [ "$(cat "$comm" 2>/dev/null)" = WebKitWebProces ] || continue
      if grep -qF "$module" "${comm%/comm}/maps" 2>/dev/null; then loaded=yes; break; fi
    done
    [ -n "$loaded" ] || { sleep 0.1; i=$((i + 1)); }
  done
  [ -n "$loaded" ] || fail "no web process of the program loaded $module"
  sleep 2
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended within two seconds of its start"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "installed tree under $prefix: all checks passed"
