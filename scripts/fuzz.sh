#!/usr/bin/env bash
# fuzz.sh [TARGET|all] [SECONDS]: builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, in the sanitized test build build-asan/) and runs one target,
# or each (side by side), for SECONDS seconds (default 60) on its seeds, the inputs of earlier
# findings (fuzz/regressions/TARGET/, each also replayed once first) and the inputs it collected
# before (build-asan/fuzz/corpus/). A finding fails the run; its input is left in
# build-asan/fuzz/findings/. Extra libFuzzer options go in FUZZ_OPTIONS. Image seeds also come
# from GM_FUZZ_CORPORA (a folder of public test images), when that is set.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
target=${1:-all}
seconds=${2:-60}
# shellcheck source=scripts/build-modes.sh
source "$root/scripts/build-modes.sh"
gm_build_mode asan
GM_BUILD_TARGETS=fuzz_all "$root/scripts/build.sh" "$gm_dir" "${gm_args[@]}" >/dev/null
build=$gm_dir
dir=$gm_dir/fuzz

rm -rf "$dir/seeds"
"$build/fuzz/fuzz_seeds" "$dir/seeds" ${GM_FUZZ_CORPORA:+"$GM_FUZZ_CORPORA"}

if [ "$target" = all ]; then
  targets=$(find "$root/fuzz" -maxdepth 1 -name '*.cpp' -printf '%f\n' | sed 's/\.cpp$//' | sort)
else
  targets=$target
fi
mkdir -p "$dir/findings" "$dir/logs"
# One target: its log in logs/TARGET.log, its exit status in logs/TARGET.status.
fuzz_one() {
  local t=$1
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"
  local inputs=("$dir/corpus/$t" "$dir/seeds/$t")
  local regressions=$root/fuzz/regressions/$t
  local log=$dir/logs/$t.log
  : >"$log"
  # Standard error is closed for the code under test (it reports damaged files there);
  # libFuzzer and the sanitizers still report on it.
  local status=0
  # The inputs of earlier findings first, each run once (libFuzzer runs the files it is given
  # and ends); then they seed the run like the rest.
  if [ -d "$regressions" ]; then
    inputs+=("$regressions")
    "$build/fuzz/fuzz_$t" -close_fd_mask=2 "$regressions"/* >>"$log" 2>&1 || status=$?
  fi
  # shellcheck disable=SC2086
  [ "$status" != 0 ] || "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t-" ${FUZZ_OPTIONS:-} "${inputs[@]}" >>"$log" 2>&1 || status=$?
  echo "$status" >"$dir/logs/$t.status"
}
# The targets run side by side, GM_FUZZ_JOBS at a time (default: one a core); each still has
# SECONDS of its own after its seeds and earlier findings have all been run.
jobs=${GM_FUZZ_JOBS:-$(nproc)}
running=0
for t in $targets; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
  fuzz_one "$t" &
  running=$((running + 1))
done
wait
failed=0
for t in $targets; do
  log=$dir/logs/$t.log
  status=$(cat "$dir/logs/$t.status" 2>/dev/null || echo missing)
  if [ "$status" != 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$t: FINDING (exit $status; input in $dir/findings/, log $log)"
    failed=1
    continue
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE '(cov|ft|corp): [^ ]+' | tr '\n' ' ')
  replayed=$(grep -c '^Executed ' "$log" || true)
  echo "fuzz_$t: ${seconds}s, $runs runs, earlier findings replayed: $replayed, $last"
done
exit "$failed"
