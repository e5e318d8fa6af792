#!/usr/bin/env bash
# InstallFolderTest.sh SOURCE_DIR BUILD_DIR: the game folder holds the program and its Data and
# nothing else (no build output a game path could reach), and a player's own Data is kept. The
# sample Data (made here by a stand-in mkdata) is made when missing, made again by a changed
# mkdata while untouched, and kept once the player changed it.
set -euo pipefail
export LC_ALL=C
root=$1
build=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$1" >&2; exit 1; }
install() { "$root/scripts/install-game.sh" "$build" "$1" 2>"$tmp/said"; }

# A player's own Data folder is never touched.
game=$tmp/GlenMarrow
mkdir -p "$game/Data"
echo mine >"$game/Data/marker"
install "$game"
install "$game"
listing=$(cd "$game" && ls -A | tr '\n' ' ')
[ "$listing" = "Data glenmarrow " ] || fail "the game folder holds: $listing"
[ -x "$game/glenmarrow" ] || fail "no program"
[ "$(cat "$game/Data/marker")" = mine ] || fail "the player's Data was replaced"

# The stand-in mkdata writes its version into Data/version.
export GM_MKDATA=$tmp/mkdata
stand_in() {
  printf '#!/bin/sh\n[ "%s" = fail ] && exit 1\nmkdir -p "$1/Data" && echo %s >"$1/Data/version"\n' "$1" "$1" >"$GM_MKDATA"
  chmod +x "$GM_MKDATA"
}
sample=$tmp/Sample
stand_in 1
install "$sample"
[ "$(cat "$sample/Data/version")" = 1 ] || fail "no sample Data made"
listing=$(cd "$sample" && ls -A | tr '\n' ' ')
[ "$listing" = ".sample-data Data glenmarrow " ] || fail "the sample game folder holds: $listing"

install "$sample"
[ "$(cat "$sample/Data/version")" = 1 ] || fail "the same mkdata made the Data again"

stand_in 2
install "$sample"
[ "$(cat "$sample/Data/version")" = 2 ] || fail "a changed mkdata left the old sample Data"

echo edited >"$sample/Data/version"
stand_in 3
install "$sample"
[ "$(cat "$sample/Data/version")" = edited ] || fail "sample Data the player changed was replaced"
grep -q "kept as it is" "$tmp/said" || fail "no word that the changed Data was kept"

# An mkdata that fails leaves no Data and nothing half made.
broken=$tmp/Broken
stand_in fail
if install "$broken"; then fail "a failing mkdata was reported as success"; fi
listing=$(cd "$broken" && ls -A | tr '\n' ' ')
[ "$listing" = "glenmarrow " ] || fail "a failed mkdata left: $listing"
