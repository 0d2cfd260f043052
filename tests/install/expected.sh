# What an installed Trundel must hold, shared by the checks of the installed
# tree and of the Debian package. Sourced, not run; the caller sets $work, a
# scratch folder of its own.
# shellcheck disable=SC2154

app_id=example.vantrel.Trundel

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is not installed (scripts/setup.sh test)" >&2; exit 1; }
  done
}

# The version block, item by item in its order; $1 the maker's name, $2 the
# copyright line.
expected_version_block() {
  printf '%s\n' \
    "FILEVERSION=1.0.0.0" \
    "PRODUCTVERSION=1.0.0.0" \
    "FILEFLAGS=0" \
    "FILEFLAGSMASK=0x3F" \
    "FILEOS=4" \
    "FILETYPE=1" \
    "FILESUBTYPE=0" \
    "StringFileInfo=041904E3" \
    "Translation=0x0419 0x04E3" \
    "CompanyName=$1" \
    "FileDescription=Web-browser" \
    "FileVersion=1.0.0.0" \
    "InternalName=Trundel" \
    "LegalCopyright=$2" \
    "LegalTrademarks=" \
    "OriginalFilename=Trundel.exe" \
    "ProductName=VT Intranet Trundel" \
    "ProductVersion=1.0.0.0" \
    "Comments=No comments"
}

# The strings of the version section of executable $1, one a line, as the
# standard tool shows them.
version_block_of() {
  readelf -p .trundel.version "$1" | sed -n 's/^ *\[ *[0-9a-f]*\]  //p'
}

# Checks the version block of executable $1 against $2 (maker) and $3
# (copyright).
check_version_block() {
  expected_version_block "$2" "$3" >"$work/block.expected"
  version_block_of "$1" >"$work/block.actual" || true
  if ! cmp -s "$work/block.expected" "$work/block.actual"; then
    fail "version block of $1 differs (expected, then read):"
    diff "$work/block.expected" "$work/block.actual" >&2 || true
  fi
}

# Each line of stdin must be a whole line of file $1.
check_lines() {
  file=$1
  while IFS= read -r line; do
    grep -qxF -- "$line" "$file" || fail "$file lacks the line: $line"
  done
}

# Each pattern of stdin (a basic regular expression) must match a line of $1.
check_patterns() {
  file=$1
  while IFS= read -r pattern; do
    grep -q -- "$pattern" "$file" || fail "$file has no line matching: $pattern"
  done
}

# The desktop entry $1 with the program's path $2 as its Exec value and the
# data folder $3 as its Path.
check_desktop_entry() {
  check_lines "$1" <<LINES
[Desktop Entry]
Type=Application
Name=Vantrel Intranet Trundel
GenericName=Web Browser
GenericName[ru]=Веб-браузер
Icon=trundel
Exec=$2
Path=$3
StartupWMClass=Trundel
Categories=Network;WebBrowser;
LINES
  # The program takes no command line: it claims no file or address type.
  if grep -q '^MimeType' "$1"; then fail "$1 claims MIME types: $(grep '^MimeType' "$1")"; fi
  desktop-file-validate "$1" >"$work/desktop-file-validate.log" 2>&1 ||
    { fail "desktop-file-validate rejects $1:"; cat "$work/desktop-file-validate.log" >&2; }
}

# The AppStream metadata $1 of the block's version $2 and maker $3.
check_metainfo() {
  check_lines "$1" <<LINES
  <id>$app_id</id>
  <name>Vantrel Intranet Trundel</name>
  <name xml:lang="ru">Vantrel Intranet Trundel</name>
  <developer_name>$3</developer_name>
  <launchable type="desktop-id">$app_id.desktop</launchable>
LINES
  check_patterns "$1" <<'PATTERNS'
^ *<summary>[^<][^<]*</summary>$
^ *<summary xml:lang="ru">[^<][^<]*</summary>$
^ *<p>[^<][^<]*</p>$
^ *<p xml:lang="ru">[^<][^<]*</p>$
^ *<metadata_license>[^<][^<]*</metadata_license>$
^ *<project_license>[^<][^<]*</project_license>$
PATTERNS
  # The dialog is called as its menu item calls it.
  grep -q '<p xml:lang="ru">.*«Реплика дня»' "$1" || fail "$1 does not call the dialog «Реплика дня» as the menu does"
  releases=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$1")
  [ "$releases" = "$2" ] || fail "$1 gives the release(s) '$releases', the version block FileVersion '$2'"
  appstreamcli validate --no-net "$1" >"$work/appstream.log" 2>&1 ||
    { fail "appstreamcli rejects $1:"; cat "$work/appstream.log" >&2; }
}

# The icon $1 must be a 32 x 32 PNG with exactly the pixels of the window's
# picture $2, the PNG the program embeds (read by ImageMagick, a reader of
# its own).
check_icon() {
  format=$(identify -format '%m %w %h' "$1" 2>&1) || true
  [ "$format" = "PNG 32 32" ] || fail "$1 is '$format', not a 32 x 32 PNG"
  differing=$(compare -metric AE "$2" "$1" null: 2>&1) || true
  [ "$differing" = "0" ] || fail "$1 differs from $2 in '$differing' pixels"
}

# The sizes of the icon in the desktop's theme besides the 32 x 32.
icon_sizes="16 24 48 64 128 256"

# The files of the icon theme under the data folder $1 (share or usr/share),
# one a line.
icon_files() {
  for size in 32 $icon_sizes; do echo "$1/icons/hicolor/${size}x$size/apps/trundel.png"; done
}

# The icons under the theme folder $1 (.../share/icons/hicolor): each size a
# PNG of its size, sharp: the multiples of 32 are the window's picture $2 with
# each pixel a square block, the others hold only the 16 standard colours the
# picture is drawn in, as no blurred scaling would.
check_icons() {
  for size in $icon_sizes; do
    file="$1/${size}x$size/apps/trundel.png"
    format=$(identify -format '%m %w %h' "$file" 2>&1) || true
    [ "$format" = "PNG $size $size" ] || { fail "$file is '$format', not a $size x $size PNG"; continue; }
    if [ $((size % 32)) -eq 0 ]; then
      convert "$2" -filter point -resize "${size}x$size" "$work/icon-$size.png"
      differing=$(compare -metric AE "$file" "$work/icon-$size.png" null: 2>&1) || true
      [ "$differing" = "0" ] || fail "$file is not $2 scaled up pixel for pixel: '$differing' pixels differ"
    else
      colours=$(convert "$file" -unique-colors -depth 8 txt:- | sed -n 's/.*#\([0-9A-Fa-f]\{6\}\).*/\1/p' | tr a-f A-F)
      for colour in $colours; do
        case " 000000 800000 008000 808000 000080 800080 008080 C0C0C0 808080 FF0000 00FF00 FFFF00 0000FF FF00FF 00FFFF FFFFFF " in
          *" $colour "*) ;;
          *) fail "$file holds #$colour, not one of the 16 standard colours: blurred"; break ;;
        esac
      done
    fi
  done
}

# The manual page, the copyright file and the change log under the data
# folder $1: gzip files that decompress, a page man reads without a warning,
# a change log of the package's version in Debian's format, and a copyright
# file in Debian's machine-readable format naming the maker $2.
check_documents() {
  zcat "$1/man/man1/trundel.1.gz" >"$work/trundel.1" || fail "the manual page is no gzip file"
  grep -q '^\.TH TRUNDEL 1 ' "$work/trundel.1" || fail "the manual page has no title line"
  if command -v man >/dev/null 2>&1; then
    LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$work/trundel.1" >"$work/man.out" 2>"$work/man.err" ||
      fail "man cannot show the manual page"
    [ ! -s "$work/man.err" ] || { fail "man warns about the manual page:"; cat "$work/man.err" >&2; }
  fi
  zcat "$1/doc/trundel/changelog.gz" >"$work/changelog" || fail "the change log is no gzip file"
  head -n 1 "$work/changelog" | grep -q '^trundel (1\.0\.0\.0) [a-z]*; urgency=[a-z]*$' ||
    fail "the change log's first line is '$(head -n 1 "$work/changelog")'"
  grep -q '^ -- .* <.*>  [A-Z][a-z][a-z], [0-9]* [A-Z][a-z][a-z] [0-9]* [0-9:]* [+-][0-9]*$' "$work/changelog" ||
    fail "the change log has no Debian trailer line"
  copyright="$1/doc/trundel/copyright"
  head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "$copyright is not in the machine-readable format"
  grep -q "^Copyright: .*$2" "$copyright" || fail "$copyright does not name $2"
}

# The set of files under $1 (relative paths, sorted) must be exactly stdin.
check_file_set() {
  sort >"$work/files.expected"
  (cd "$1" && find . -type f | sed 's|^\./||' | sort) >"$work/files.actual"
  if ! cmp -s "$work/files.expected" "$work/files.actual"; then
    fail "files under $1 differ (expected, then found):"
    diff "$work/files.expected" "$work/files.actual" >&2 || true
  fi
}
