#!/usr/bin/env bash
# campaign-record.sh [BUILD_DIR] [PLAN...]: records the kept inputs of the campaign check again.
# Each plan tests/apps/campaign/plans/{win,lose}-missionNN.plan is played by battlerun's
# autopilot on mission NN; what it pressed, under the plan's leading comment, becomes
# tests/apps/campaign/inputs/{win,lose}-missionNN.txt. Then run the campaign label with
# GM_CAMPAIGN_TABLE_OUT=FILE to measure the table (campaign-runs.txt) that the inputs keep.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
campaign=$root/tests/apps/campaign
plans=("$@")
[ ${#plans[@]} -gt 0 ] || plans=("$campaign"/plans/*.plan)
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null
for plan in "${plans[@]}"; do
    name=$(basename "$plan" .plan)
    number=${name##*mission}
    index=$(( 10#$number == 0 ? 10 : 10#$number - 1 ))
    input=$campaign/inputs/$name.txt
    script=$(mktemp)
    "$build/apps/battlerun/battlerun" --mission "0:$index" --steps 40000 --after-end 0 --autopilot "$plan" \
        --pilot-out "$script" >/dev/null
    { sed -n '/^#/!q; p' "$plan"; cat "$script"; } >"$input"
    rm -f "$script"
    echo "$name: $(wc -l <"$input") lines"
done
