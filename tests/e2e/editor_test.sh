#!/usr/bin/env bash
# The editor in its real window on a virtual X display, driven with
# xdotool: start on the sample world, stamp a block with a right click,
# save answering the questions from the keyboard, quit with Esc, and
# check the map file's bytes. Usage: editor_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: editor_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
source "$(dirname "$0")/journey.sh"
map="$world/MAPS/ISLAND.MWV"
[[ -f $map ]] || fail "the sample world has no $map"
cp "$map" "$output/before.mwv"

# The cell the right click lands on: screen pixel (60, 50) is map cell
# (2, 2) of the window at the map's top-left corner. The block buffer
# starts as block 0 of tile set 0, so that is what the cell must hold
# afterwards; the test needs a cell that held something else.
read -r offset_block offset_set original < <(python3 - "$map" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
count, width, height = data[6], data[7], data[8]
cell = 2 * width + 2
blocks = 20 + count
print(blocks + cell, blocks + width * height + cell, data[blocks + cell] | data[blocks + width * height + cell])
PY
)
[[ $original != 0 ]] || fail "cell (2, 2) of the sample map already holds block 0 of tile set 0"

run_journey <<'STEPS'
step; xdotool key Return          # the about box
step; at 60 50                    # screen pixel (60, 50)
step; xdotool click 3                                # stamp the block buffer
step; xdotool key s             # save: the map, then its tile sets and palette
step; xdotool key y
step; xdotool key n
step; xdotool key n
step; xdotool key n
step; xdotool key Escape        # quit: "Exit to DOS", then the same questions
step; xdotool key y
step; xdotool key n
step; xdotool key n
step; xdotool key n
step; xdotool key n
STEPS

python3 - "$output/before.mwv" "$map" "$offset_block" "$offset_set" <<'PY' || fail "the map file does not hold exactly the change"
import sys
before, after = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
block, tileset = int(sys.argv[3]), int(sys.argv[4])
expected = bytearray(before)
expected[block] = 0
expected[tileset] = 0
if bytes(expected) != after:
    diffs = [i for i in range(max(len(before), len(after))) if i >= len(after) or i >= len(before) or before[i] != after[i]]
    print("differences at", diffs[:20], file=sys.stderr)
    sys.exit(1)
PY
echo "ok: the stamped cell and nothing else changed in the saved map"
