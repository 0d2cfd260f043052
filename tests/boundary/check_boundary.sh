#!/bin/sh
# The program (app/, browser/, dialogs/) is built against the layer's public
# headers only: it is compiled with no toolkit include folder, a toolkit header
# included there fails to compile, and the layer's public headers name no
# toolkit type. The layer releases no handle by hand.
# Arguments: the source folder and the build folder.
set -u
source_dir=$1
build_dir=$2
status=0
fail() { echo "FAIL: $*"; status=1; }

# 1. What each file is compiled with. CMake writes one entry per file, its
# "command" line before its "file" line.
commands=$build_dir/compile_commands.json
if [ ! -f "$commands" ]; then
  fail "no $commands"
else
  report=$(awk -v root="$source_dir/" '
    /"command":/ { command = $0 }
    /"file":/ {
      file = $0
      sub(/^[^:]*: *"/, "", file); sub(/",? *$/, "", file)
      if (index(file, root) != 1) next
      relative = substr(file, length(root) + 1)
      toolkit = (command ~ /gtk-3\.0|webkitgtk|glib-2\.0|gdk-pixbuf|cairo|libsoup/)
      if (relative ~ /^(app|browser|dialogs)\//) { program++; if (toolkit) print "toolkit include for " relative }
      if (relative ~ /^platform\// && toolkit) layer++
    }
    END { print "program files: " program + 0; print "layer files with the toolkit: " layer + 0 }
  ' "$commands")
  echo "$report"
  echo "$report" | grep -q "^toolkit include" && fail "a file of the program sees the toolkit"
  echo "$report" | grep -q "^program files: 0$" && fail "no file of the program in $commands"
  echo "$report" | grep -q "^layer files with the toolkit: 0$" && fail "the check would not see a toolkit folder"
fi

# 2. A toolkit header in a file compiled as the program's does not compile.
output=$(cmake --build "$build_dir" --target toolkit_probe 2>&1)
if [ $? -eq 0 ]; then
  fail "a file of the program compiled with <gtk/gtk.h>"
elif ! echo "$output" | grep -q "gtk/gtk.h"; then
  echo "$output"
  fail "the probe failed, but not on the missing toolkit header"
else
  echo "a file of the program including <gtk/gtk.h> does not compile"
fi

# 3. No public header of the layer (platform/*.h and platform/dialogs/*.h;
# the tests' interface platform/testing.h excepted) names a toolkit type or
# holds a handle as a non-const void pointer (a const void* code address is
# fine).
check_public_headers() {
  offending=$(
    for header in "$source_dir"/platform/*.h "$source_dir"/platform/dialogs/*.h; do
      relative=${header#"$source_dir"/}
      [ "$relative" = platform/testing.h ] && continue
      sed 's/const[[:space:]]\{1,\}void[[:space:]]*\*//g' "$header" |
        grep -nE 'Gtk|Gdk|GObject|cairo|WebKit|_Gtk|_Gdk|_WebKit|GdkPixbuf|GMainLoop|void[[:space:]]*\*' |
        sed "s|^|$relative:|"
    done
  )
  if [ -n "$offending" ]; then
    echo "$offending"
    fail "a public header of the layer names the toolkit or holds a void pointer"
  else
    echo "the layer's public headers name no toolkit type and hold no void pointer"
  fi
}
check_public_headers

# 4. The program includes none of the layer's private rooms: the page engine
# (platform/web/), the private views (platform/access/), the layer's own
# utilities (platform/support/) and the tests' door (platform/testing/,
# platform/testing.h). They would not compile there today, since each needs
# the toolkit; this says which include is at fault before the compiler does.
check_private_rooms() {
  included=$(grep -rnE '#[[:space:]]*include[[:space:]]*"platform/(web|access|support|testing)/|#[[:space:]]*include[[:space:]]*"platform/testing\.h"' \
               "$source_dir/app" "$source_dir/browser" "$source_dir/dialogs")
  if [ -n "$included" ]; then
    echo "$included"
    fail "a file of the program includes a private header of the layer"
  else
    echo "no file of the program includes a private header of the layer"
  fi
}
check_private_rooms

# 5. The layer's handles are held by owners (GObjectPtr, g_autoptr,
# g_autofree, g_clear_handle_id): no hand-written release is left outside the
# owners themselves.
check_owners() {
  released=$(grep -rnE '\b(g_object_unref|g_free|g_bytes_unref|g_source_remove|g_error_free|g_list_free)[[:space:]]*\(' \
               "$source_dir/platform" | grep -v '/platform/support/gobject_ptr.h:')
  if [ -n "$released" ]; then
    echo "$released"
    fail "a handle of the layer is released by hand"
  else
    echo "every handle of the layer is released by its owner"
  fi
}
check_owners

# 6. The layer's generic building blocks (the look-alike controls in
# platform/*.cpp, the utilities in platform/support/) include no header of the
# page engine's room: the engine's start-up turns reach them as a listener of
# their building steps. The application object, which starts the engine and
# owns its turns, is the one exception.
check_generic_blocks() {
  included=$(grep -nE '#[[:space:]]*include[[:space:]]*"platform/web/' \
               "$source_dir"/platform/*.cpp "$source_dir"/platform/support/* |
             grep -v "^$source_dir/platform/application.cpp:")
  if [ -n "$included" ]; then
    echo "$included"
    fail "a generic building block of the layer includes the page engine"
  else
    echo "no generic building block of the layer includes the page engine"
  fi
}
check_generic_blocks

exit $status
