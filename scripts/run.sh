#!/usr/bin/env bash
# run.sh [game arguments...]: installs what is missing, builds, installs the game into a folder
# of its own, build/GlenMarrow/ (the program beside its Data folder, which mkdata builds when
# it is missing), and starts the game there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build
GM_BUILD_TARGETS="glenmarrow mkdata" "$root/scripts/build.sh" "$dir"
game=$dir/GlenMarrow
"$root/scripts/install-game.sh" "$dir" "$game"
# A script named relative to the folder the command was run in stays that file once the game
# runs in its own folder.
args=()
script_next=false
for arg in "$@"; do
  if $script_next && [ -n "$arg" ] && [ "${arg#/}" = "$arg" ]; then arg=$PWD/$arg; fi
  script_next=false
  [ "$arg" = "--script" ] && script_next=true
  args+=("$arg")
done
cd "$game"
exec ./glenmarrow "${args[@]}"
