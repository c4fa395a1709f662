#!/usr/bin/env bash
# Runs a hostsim session once for every host allocation it makes, with that
# allocation failed (hostsim --fail-alloc N), in the sanitizer build. Prints
# each N whose run crashed, hung, reported a sanitizer error or left host
# blocks, and exits 1 if any did; prints nothing on standard output when
# every run held. A stride keeps a long session under about five minutes.
#
#   bash scripts/oom-sweep.sh SESSION [JOBS]     (JOBS: parallel runs, default 6)
set -euo pipefail
if [ $# -lt 1 ] || [ ! -f "$1" ]; then
  echo "usage: scripts/oom-sweep.sh SESSION [JOBS]" >&2
  exit 2
fi
session=$(realpath "$1")
jobs=${2:-6}
cd "$(dirname "$0")/.."
if [ ! -x build-asan/bin/hostsim ]; then
  . scripts/deps.sh
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DFILEMODE_SANITIZE=ON -DFILEMODE_BENCHMARKS=OFF >/dev/null
fi
cmake --build build-asan -j "$jobs" --target hostsim filemode cstream >/dev/null
hostsim=$(realpath build-asan/bin/hostsim)
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# A session that does not shut the mode down itself gets a shutdown, so that
# every run counts the blocks left.
extra=()
grep -Eq '^[[:space:]]*shutdown[[:space:]]*$' "$session" || extra=(-e shutdown)

start=$(date +%s%N)
count=$("$hostsim" --count-alloc "$session" "${extra[@]}" 2>/dev/null | sed -n 's/^allocations: //p' | tail -1)
took=$(( $(date +%s%N) - start ))
if [ -z "$count" ]; then
  echo "the session did not run to its end" >&2
  exit 1
fi
# Runs of a failed allocation take about as long as the whole session.
stride=$(awk -v c="$count" -v t="$took" -v j="$jobs" \
  'BEGIN { s = c * (t / 1e9 + 0.05) / j / 280; s = (s == int(s)) ? s : int(s) + 1; print (s < 1) ? 1 : s }')

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run_one() {
  local n=$1 log="$out/$1"
  set +e
  timeout 120 "$hostsim" --fail-alloc "$n" "$session" "${extra[@]}" >"$log.out" 2>"$log.err" </dev/null
  local status=$?
  set -e
  local left
  left=$(sed -n 's/^host blocks left: //p' "$log.out" | tail -1)
  if [ "$status" -eq 124 ]; then
    echo "$n: timed out"
  elif grep -Eq 'ERROR: (Address|Leak)Sanitizer|runtime error:|UndefinedBehaviorSanitizer' "$log.err"; then
    echo "$n: sanitizer error: $(grep -Em1 'ERROR:|runtime error:' "$log.err")"
  elif [ "$status" -gt 2 ]; then
    echo "$n: crashed (status $status)"
  elif [ -z "$left" ]; then
    echo "$n: the mode was never shut down (status $status)"
  elif [ "$left" != 0 ]; then
    echo "$n: $left host blocks left"
  fi
  rm -f "$log.out" "$log.err"
}
export -f run_one
export hostsim session out
export extra_args="${extra[*]:-}"
# Arrays do not cross into the workers: the extra arguments go as one word.
run_worker() { extra=(${extra_args}); run_one "$1"; }
export -f run_worker
failures=$(seq 1 "$stride" "$count" | xargs -P "$jobs" -I{} bash -c 'run_worker {}' | sort -n)
tried=$(( (count + stride - 1) / stride ))
echo "oom-sweep: $tried of $count allocations tried (stride $stride), $(printf '%s' "$failures" | grep -c . || true) failed" >&2
if [ -n "$failures" ]; then
  echo "$failures"
  exit 1
fi
