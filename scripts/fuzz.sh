#!/usr/bin/env bash
# fuzz.sh [TARGET|all] [SECONDS]: builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer
# and UndefinedBehaviorSanitizer, in the sanitized test build build-asan/) and runs one target,
# or each in turn, for SECONDS seconds (default 60) on its seeds, the inputs of earlier findings
# (fuzz/regressions/) and the inputs it collected before (build-asan/fuzz/corpus/). A finding
# stops the run; its input is left in build-asan/fuzz/findings/. Extra libFuzzer options go in
# FUZZ_OPTIONS. Image seeds also come from GM_FUZZ_CORPORA (a folder of public test images),
# when that is set.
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
for t in $targets; do
  mkdir -p "$dir/corpus/$t" "$dir/seeds/$t"
  inputs=("$dir/corpus/$t" "$dir/seeds/$t")
  [ -d "$root/fuzz/regressions/$t" ] && inputs+=("$root/fuzz/regressions/$t")
  log=$dir/logs/$t.log
  # Standard error is closed for the code under test (it reports damaged files there);
  # libFuzzer and the sanitizers still report on it.
  status=0
  # shellcheck disable=SC2086
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -close_fd_mask=2 -print_final_stats=1 \
    -artifact_prefix="$dir/findings/$t-" ${FUZZ_OPTIONS:-} "${inputs[@]}" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$log"
    echo "fuzz_$t: FINDING (exit $status; input in $dir/findings/, log $log)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  last=$(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE '(cov|ft|corp): [^ ]+' | tr '\n' ' ')
  echo "fuzz_$t: ${seconds}s, $runs runs, $last"
done
