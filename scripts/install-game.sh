#!/usr/bin/env bash
# install-game.sh BUILD_DIR GAME_DIR: puts the built program into GAME_DIR, a folder of its
# own holding only the program, its Data folder (mkdata builds the sample one when there is
# none) and what the game itself writes (Config.dat, saves, replays).
# The sample Data is made again when a newer mkdata would make it differently, as long as it is
# as mkdata left it: GAME_DIR/.sample-data keeps the fingerprints of the mkdata that made it and
# of the files it made. A Data folder without that record, or changed since, is left alone.
set -euo pipefail
build=$1
game=$2
mkdata=${GM_MKDATA:-$build/apps/mkdata/mkdata}  # GM_MKDATA: a stand-in for tests
record=$game/.sample-data
mkdir -p "$game"
cmake --install "$build" --component game --prefix "$game" >/dev/null

fingerprint() { sha256sum "$@" | cut -d' ' -f1; }
data_fingerprint() { (cd "$game" && find Data -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum | fingerprint); }

make_sample_data() {
  local fresh
  fresh=$(mktemp -d "$game/.sample-data.XXXXXX")
  if ! "$mkdata" "$fresh" >/dev/null; then
    rm -rf "$fresh"
    echo "install-game: mkdata could not make the sample Data" >&2
    return 1
  fi
  rm -rf "$game/Data.old"
  if [ -d "$game/Data" ]; then mv "$game/Data" "$game/Data.old"; fi
  mv "$fresh/Data" "$game/Data"
  rm -rf "$game/Data.old" "$fresh"
  echo "$(fingerprint "$mkdata") $(data_fingerprint)" >"$record"
}

if [ ! -d "$game/Data" ]; then
  make_sample_data
elif [ -f "$record" ]; then
  read -r made_by made <"$record" || true
  if [ "${made_by:-}" != "$(fingerprint "$mkdata")" ]; then
    if [ "${made:-}" = "$(data_fingerprint)" ]; then
      make_sample_data
    else
      echo "install-game: $game/Data was changed since mkdata made it: kept as it is" >&2
    fi
  fi
fi
