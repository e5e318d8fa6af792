#!/usr/bin/env bash
# build.sh [BUILD_DIR] [extra cmake args...]: configures and builds the project with clang
# (unless CC/CXX say otherwise; only the targets named in GM_BUILD_TARGETS, when that is set).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/build}
shift || true
"$root/scripts/setup.sh"
export CC=${CC:-clang} CXX=${CXX:-clang++}
# A folder this script configured with the same compilers and arguments, whose cache has not
# changed since, is not configured again: ninja runs CMake again itself when a CMakeLists.txt
# or a globbed folder changes.
configured="$CC $CXX $*"
if [ ! -f "$dir/build.ninja" ] || [ "$dir/CMakeCache.txt" -nt "$dir/.gm-configured" ] ||
   [ "$(cat "$dir/.gm-configured" 2>/dev/null)" != "$configured" ]; then
  rm -f "$dir/.gm-configured"
  cmake -S "$root" -B "$dir" -G Ninja "$@" >/dev/null
  echo "$configured" >"$dir/.gm-configured"
fi
# shellcheck disable=SC2086
cmake --build "$dir" -- -k 0 ${GM_BUILD_TARGETS:-}
