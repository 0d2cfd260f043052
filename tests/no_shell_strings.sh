#!/bin/sh
# Fails when the program's sources run anything through a shell command line:
# the program spawns with argument vectors only.
#   no_shell_strings.sh SOURCE_ROOT
# First it checks itself on a planted sample of every form it looks for, so
# that a broken pattern cannot pass in silence.
set -eu
root=${1:?usage: no_shell_strings.sh SOURCE_ROOT}

# One extended regular expression per form; each line of the sample below
# must match exactly one of them.
patterns='(^|[^A-Za-z0-9_])system\(
(^|[^A-Za-z0-9_])_?popen\(
g_spawn_command_line_
g_shell_parse_argv
(^|[^A-Za-z0-9_])exec(l|lp|le)\(
wordexp\(
(^|[^A-Za-z0-9_])(/bin/)?(ba|da|z)?sh"?[[:space:]]*,?[[:space:]]*"?-c([^A-Za-z0-9_]|$)
"/bin/(ba|da|z)?sh"'

sample=$(mktemp)
trap 'rm -f "$sample"' EXIT INT TERM
cat >"$sample" <<'EOF'
  std::system("xdg-open x");
  FILE* pipe = popen(command.c_str(), "r");
  g_spawn_command_line_async(line, nullptr);
  g_shell_parse_argv(line, &argc, &argv, nullptr);
  execlp("xdg-open", "xdg-open", target, nullptr);
  wordexp(text, &words, 0);
  const char* argv[] = {"sh", "-c", line, nullptr};
  spawn("/bin/sh", script);
EOF

status=0
line_number=0
while IFS= read -r line; do
  line_number=$((line_number + 1))
  if ! printf '%s\n' "$line" | grep -Eq -e "$(printf '%s' "$patterns" | sed -n "${line_number}p")"; then
    echo "no_shell_strings: pattern $line_number misses its sample: $line" >&2
    status=1
  fi
done <"$sample"
[ "$status" -eq 0 ] || exit 2

for folder in app browser dialogs platform; do
  [ -d "$root/$folder" ] || { echo "no_shell_strings: $root/$folder is missing" >&2; exit 2; }
done
found=0
if matches=$(printf '%s\n' "$patterns" | grep -rnE -f - "$root/app" "$root/browser" "$root/dialogs" "$root/platform"); then
  echo "no_shell_strings: the program runs something through a shell:" >&2
  printf '%s\n' "$matches" >&2
  found=1
fi
[ "$found" -eq 0 ] && echo "no_shell_strings: no shell command strings in app/, browser/, dialogs/, platform/"
exit "$found"
