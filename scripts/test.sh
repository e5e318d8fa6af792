#!/usr/bin/env bash
# test.sh [asan|tsan] [ctest args...]: installs what is missing, builds and runs the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-}
# Sanitizer builds: no benchmarks, only the tools tests run, lighter optimisation and line
# tables only (quicker to build).
sanitized=(-DGM_BUILD_BENCH=OFF -DGM_BUILD_TOOLS=OFF "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1")
case "$mode" in
  asan) shift; dir=$root/build-asan; args=(-DGM_SANITIZE=address "${sanitized[@]}") ;;
  tsan) shift; dir=$root/build-tsan; args=(-DGM_SANITIZE=thread "${sanitized[@]}") ;;
  *) dir=$root/build; args=() ;;
esac
"$root/scripts/build.sh" "$dir" "${args[@]}"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "$@"
