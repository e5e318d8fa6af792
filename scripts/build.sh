#!/usr/bin/env bash
# build.sh [BUILD_DIR] [extra cmake args...]: configures and builds the project with clang
# (unless CC/CXX say otherwise; only the targets named in GM_BUILD_TARGETS, when that is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
"$root/scripts/setup.sh"
export CC=${CC:-clang} CXX=${CXX:-clang++}
cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
# shellcheck disable=SC2086
cmake --build "$dir" -- -k 0 ${GM_BUILD_TARGETS:-}
