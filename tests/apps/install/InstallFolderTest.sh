#!/usr/bin/env bash
# InstallFolderTest.sh SOURCE_DIR BUILD_DIR: the game folder holds the program and its Data and
# nothing else (no build output a game path could reach), and a player's own Data is kept.
set -euo pipefail
root=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
game=$tmp/GlenMarrow
mkdir -p "$game/Data"
echo mine >"$game/Data/marker"
"$root/scripts/install-game.sh" "$build" "$game"
"$root/scripts/install-game.sh" "$build" "$game"
listing=$(cd "$game" && ls -A | tr '\n' ' ')
if [ "$listing" != "Data glenmarrow " ]; then
  echo "the game folder holds: $listing" >&2
  exit 1
fi
[ -x "$game/glenmarrow" ] || { echo "no program" >&2; exit 1; }
[ "$(cat "$game/Data/marker")" = mine ] || { echo "the player's Data was replaced" >&2; exit 1; }
