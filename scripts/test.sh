#!/usr/bin/env bash
# test.sh [asan|tsan|plain] [ctest args...]: installs what is missing, builds and runs the tests;
# by default in the AddressSanitizer + UndefinedBehaviorSanitizer build (see build-modes.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=asan
case "${1:-}" in plain|asan|tsan) mode=$1; shift ;; esac
# shellcheck source=scripts/build-modes.sh
source "$root/scripts/build-modes.sh"
gm_build_mode "$mode"
"$root/scripts/build.sh" "$gm_dir" "${gm_args[@]}"
# The runtime does not follow the dynamic thread-local blocks of loaded libraries
# (intercept_tls_get_addr=0): its leak check at exit walked those of the GL driver's threads and
# crashed ("Tracer caught signal 11") in a program that had passed. The blocks are heap memory
# the thread structures point to, so what they reference is still found.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
# System libraries' own leaks (D-Bus at a desktop) are suppressed, not leak checks as a whole.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/support/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
cd "$gm_dir"
ctest --output-on-failure -j "$(nproc)" "$@"
