#!/bin/sh
# Builds the fuzz targets with clang and runs each one in turn.
#   run.sh BUILD_DIR [SECONDS]      each target for SECONDS (default 10)
#   run.sh BUILD_DIR runs=N         each target for N inputs
# Every target starts from its seeds (seeds/<target>/, kept cases included)
# and the corpus it grew before in BUILD_DIR. A broken property or a
# sanitizer report stops the run with the input saved in BUILD_DIR/artifacts.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run.sh BUILD_DIR [SECONDS | runs=N]}
budget=${2:-10}
case "$budget" in
  runs=*) limit="-runs=${budget#runs=}" ;;
  *) limit="-max_total_time=$budget" ;;
esac

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" >/dev/null
mkdir -p "$build/artifacts"
status=0
for target in remark_list text error_text shown_address; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  set -- "$limit" -print_final_stats=1 -artifact_prefix="$build/artifacts/$target-"
  if [ -f "$here/$target.dict" ]; then set -- "$@" -dict="$here/$target.dict"; fi
  log="$build/$target.log"
  if "$build/fuzz_$target" "$@" "$corpus" "$here/seeds/$target" >"$log" 2>&1; then
    inputs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    seconds=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    echo "fuzz_$target: ${inputs:-?} inputs, ${seconds:-?} a second, no fault"
  else
    echo "fuzz_$target: FAULT; the end of its log ($log):" >&2
    tail -n 40 "$log" >&2
    status=1
  fi
done
exit "$status"
