#!/usr/bin/env bash
# run.sh [game arguments...]: installs what is missing, builds, assembles the game folder in
# the build tree (the program beside its Data folder, which mkdata builds when it is missing)
# and starts the game there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build
GM_BUILD_TARGETS="glenmarrow mkdata" "$root/scripts/build.sh" "$dir"
game=$dir/game
mkdir -p "$game"
cp "$dir/apps/glenmarrow/glenmarrow" "$game/glenmarrow"
if [ ! -d "$game/Data" ]; then
  "$dir/apps/mkdata/mkdata" "$game" >/dev/null
fi
cd "$game"
exec ./glenmarrow "$@"
