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
MimeType=text/html;application/xhtml+xml;
LINES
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

# The set of files under $1 (relative paths, sorted) must be exactly stdin.
check_file_set() {
  sort >"$work/files.expected"
  (cd "$1" && find . -type f | sed 's|^\./||' | sort) >"$work/files.actual"
  if ! cmp -s "$work/files.expected" "$work/files.actual"; then
    fail "files under $1 differ (expected, then found):"
    diff "$work/files.expected" "$work/files.actual" >&2 || true
  fi
}
