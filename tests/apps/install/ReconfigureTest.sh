#!/usr/bin/env bash
# ReconfigureTest.sh BUILD_DIR: configuring again (as every run of the run command does) leaves
# the precompiled headers built: nothing is left to do for them.
set -euo pipefail
build=$1
cmake --build "$build" --target gm_pch >/dev/null
cmake "$build" >/dev/null
out=$(cmake --build "$build" --target gm_pch)
if ! grep -q "no work to do" <<<"$out"; then
  echo "$out" >&2
  exit 1
fi
