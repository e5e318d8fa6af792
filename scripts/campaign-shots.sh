#!/usr/bin/env bash
# campaign-shots.sh [BUILD_DIR]: writes a picture of one battle step of every campaign mission
# (battlerun --shot, headless) to BUILD_DIR/shots/campaign/missionNN.bmp, NN the mission's
# file number, and a PNG contact sheet of all of them when ImageMagick is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$build/shots/campaign
mkdir -p "$out"
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
for index in 0 1 2 3 4 5 6 7 8 9 10; do
    number=$(( index == 10 ? 0 : index + 1 ))
    file=$(printf '%s/mission%02d.bmp' "$out" "$number")
    "$build/apps/battlerun/battlerun" --mission "0:$index" --steps 120 --shot "$file" >/dev/null
done
if command -v convert >/dev/null && command -v montage >/dev/null; then
    montage "$out"/mission*.bmp -tile 4x -geometry 400x300+2+2 "$out/campaign.png"
fi
