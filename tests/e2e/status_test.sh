#!/usr/bin/env bash
# The editor in its real window: the title says where the cursor is as the
# arrows move it, and the mouse wheel scrolls the map (the cursor follows
# the view), read back from the window manager's name of the window.
# Usage: status_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: status_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
source "$(dirname "$0")/journey.sh"
command -v xprop >/dev/null || fail "xprop is not installed"

run_journey <<'STEPS'
title() { step; LC_ALL=C.UTF-8 xprop -id "$window" -notype _NET_WM_NAME >>"$output/titles"; }
step; xdotool key Return          # the about box
title
step; xdotool key Right Right Down
title
step; at 100 100
step; xdotool click 5 click 5 click 5    # the wheel down three steps
title
step; xdotool key Escape          # quit: "Exit to DOS"; nothing changed
step; xdotool key y
STEPS

# The cells the title must name, and the rest as a pattern: the block
# under the cursor depends on the sample map.
expected=("cell 0, 0" "cell 2, 1" "cell 2, 3")
mapfile -t titles <"$output/titles"
((${#titles[@]} == ${#expected[@]})) || fail "expected ${#expected[@]} titles, read ${#titles[@]}"
for i in "${!expected[@]}"; do
  pattern="^_NET_WM_NAME = \"Mapweave — ISLAND\\.MWV — ${expected[i]} — [A-Z]+\\.TWV block [0-9]+\"\$"
  [[ ${titles[i]} =~ $pattern ]] || fail "title $i: ${titles[i]} (wanted ${expected[i]})"
done
echo "ok: the title followed the arrows and the wheel"
