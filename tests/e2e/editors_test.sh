#!/usr/bin/env bash
# The tile set editor and the pixel editor in the real window on a
# virtual X display, driven with xdotool from the map editor: B opens the
# tile set editor, T the attributes of block 0, whose Impassable flag is
# ticked and saved with S; E opens the pixel editor on the map's top-left
# cells, where the left and the right button each paint one pixel; the
# map's Save writes the tile set. The tile set file must hold exactly
# those three changes. Usage: editors_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: editors_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
source "$(dirname "$0")/journey.sh"
map="$world/MAPS/ISLAND.MWV"
tiles="$world/TILES/TERRAIN.TWV"
[[ -f $map && -f $tiles ]] || fail "the sample world lacks $map or $tiles"
cp "$tiles" "$output/before.twv"

# The map's first tile set must be TERRAIN.TWV (the map editor's current
# set, which B opens), and its top-left cell a block of that set: the
# pixel editor opens on the cursor's cell, (0, 0).
read -r first_set corner_set corner_block < <(python3 - "$map" "$world/TWV.TBL" <<'PY'
import sys
data, table = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
count, width, height = data[6], data[7], data[8]
serial = data[20]
entry = table[6 + 80 * serial: 6 + 80 * (serial + 1)].split(b"\0")[0].decode()
cells = 20 + count
print(entry, data[cells + width * height], data[cells])
PY
)
[[ $first_set == 'TILES\TERRAIN.TWV' && $corner_set == 0 ]] || fail "the sample map's first cell is not on TERRAIN.TWV"

run_journey <<'STEPS'
step; xdotool key Return          # the about box
step; xdotool key b               # the tile set editor on the current set
step; xdotool key t               # Block Attributes of block 0
step; at 75 130; step; xdotool click 1   # Impassable
step; at 130 155; step; xdotool click 1  # OK
step; xdotool key s; step; xdotool key y # "Save TERRAIN.TWV?"
step; xdotool key Escape          # back to the map editor
step; xdotool key e               # the pixel editor on the cells at the cursor
step; at 104 16; step; xdotool click 1   # block pixel (1, 1) in the left colour
step; at 110 16; step; xdotool click 3   # block pixel (3, 1) in the right colour
step; xdotool key Escape
step; xdotool key s               # the map no, TERRAIN yes, VILLAGE no, the palette no
step; xdotool key n; step; xdotool key y; step; xdotool key n; step; xdotool key n
step; xdotool key Escape; step; xdotool key y  # "Exit to DOS", then no to every question
for _ in 1 2 3 4; do step; xdotool key n; done
STEPS

python3 - "$output/before.twv" "$tiles" "$corner_block" <<'PY' || fail "the tile set file does not hold exactly the three changes"
import sys
before, after = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
block = int(sys.argv[3])
HEADER, BLOCK, PICTURE = 5, 495, 15
expected = bytearray(before)
expected[HEADER] ^= 1                                    # block 0 is impassable
expected[HEADER + block * BLOCK + PICTURE + 24 + 1] = 64  # the left button's colour
expected[HEADER + block * BLOCK + PICTURE + 24 + 3] = 80  # the right button's colour
if bytes(expected) != after:
    diffs = [i for i in range(max(len(before), len(after))) if i >= len(after) or i >= len(before) or expected[i] != after[i]]
    print("differences at", diffs[:20], file=sys.stderr)
    sys.exit(1)
PY
echo "ok: the attribute and the two painted pixels, and nothing else, changed in the saved tile set"
