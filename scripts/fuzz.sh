#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (in build-fuzz/, or the folder
# FILEMODE_FUZZ_BUILD names) and runs every one for SECONDS (default 60), at
# most 6 at once, each from its seeds in fuzz/corpus/TARGET/ with its
# format's dictionary. Fails when any target finds a crash, a leak or a
# timeout (its reproducer is kept in BUILD/findings/TARGET/). Prints each
# target's executions and coverage. FILEMODE_FUZZ_TARGETS="eval config"
# runs only those targets.
#
#   bash scripts/fuzz.sh [SECONDS]
set -euo pipefail
seconds=${1:-60}
cd "$(dirname "$0")/.."
. scripts/deps.sh
command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is not installed" >&2; exit 1; }
jobs=6
# Every path handed to a target is absolute: loads and searches may change
# the current folder while a target runs.
build=$(realpath -m "${FILEMODE_FUZZ_BUILD:-build-fuzz}")
export build

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILEMODE_FUZZ=ON \
  -DFILEMODE_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_targets >/dev/null

# The dictionary of each text format's targets.
dictionary() {
  case "$1" in
    config) echo fuzz/dict/config.dict ;;
    module_data | module_file) echo fuzz/dict/module_data.dict ;;
    compile | eval | eval_differential | rename) echo fuzz/dict/expression.dict ;;
    uudecode) echo fuzz/dict/uuencode.dict ;;
    script) echo fuzz/dict/script.dict ;;
    scene_load | image_read) echo fuzz/dict/sample_formats.dict ;;
  esac
}

run_target() {
  local target=$1 seconds=$2
  local work=$build/fuzz-work/$target findings=$build/findings/$target
  rm -rf "$work" "$findings"
  mkdir -p "$work/corpus" "$findings"
  local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1
              -artifact_prefix="$findings/" -close_fd_mask=1)
  local dict
  dict=$(dictionary "$target")
  [ -n "$dict" ] && args+=(-dict="$PWD/$dict")
  # New inputs go to the work corpus; the seeds stay as they are.
  local seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("$PWD/fuzz/corpus/$target")
  local status=0
  TMPDIR=$work ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    "$build/bin/fuzz_${target}_fuzz" "${args[@]}" "$work/corpus" "${seeds[@]}" >"$work/log" 2>&1 || status=$?
  local runs cov
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | cut -d' ' -f2)
  if [ "$status" -ne 0 ] || ls "$findings"/* >/dev/null 2>&1; then
    echo "$target: FAILED (status $status, ${runs:-?} runs): $(grep -m1 -E 'ERROR|Sanitizer|timeout|leak' "$work/log" || true)"
    echo "  log: $work/log"
    return 1
  fi
  echo "$target: ${runs:-0} runs, coverage ${cov:-0}"
}
export -f run_target dictionary

targets=${FILEMODE_FUZZ_TARGETS:-$(for f in fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)}
results=$(printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c "run_target {} $seconds" || true)
echo "$results"
total=$(wc -w <<<"$targets")
failed=$(grep -c ': FAILED' <<<"$results" || true)
echo "fuzz: $((total - failed)) passed, $failed failed"
[ "$failed" -eq 0 ]
