#!/usr/bin/env bash
# install-game.sh BUILD_DIR GAME_DIR: puts the built program into GAME_DIR, a folder of its
# own holding only the program, its Data folder (mkdata builds the sample one when there is
# none) and what the game itself writes (Config.dat, saves, replays).
set -euo pipefail
build=$1
game=$2
mkdir -p "$game"
cmake --install "$build" --component game --prefix "$game" >/dev/null
if [ ! -d "$game/Data" ]; then
  "$build/apps/mkdata/mkdata" "$game" >/dev/null
fi
