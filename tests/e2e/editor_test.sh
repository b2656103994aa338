#!/usr/bin/env bash
# The editor in its real window on a virtual X display, driven with
# xdotool: start on the sample world, stamp a block with a right click,
# save answering the questions from the keyboard, quit with Esc, and
# check the map file's bytes. Usage: editor_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: editor_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
rm -rf "$output"
mkdir -p "$output"
world="$output/world"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*" >&2
  [[ -f $output/editor.err ]] && tail -n 20 "$output/editor.err" >&2
  exit 1
}
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

"$mkworld" "$world" || fail "mkworld failed"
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

cat >"$output/drive.sh" <<DRIVE
#!/usr/bin/env bash
set -euo pipefail
cd "$world"
"$program" </dev/null >"$output/editor.out" 2>"$output/editor.err" &
pid=\$!
deadline=\$((SECONDS + 15))
until window=\$(xdotool search --name '^Mapweave\$' 2>/dev/null | head -n 1) && [[ -n \$window ]]; do
  ((SECONDS < deadline)) || { echo "no window" >&2; kill \$pid; exit 1; }
  sleep 0.1
done
xdotool windowfocus --sync "\$window" 2>/dev/null || true
eval "\$(xdotool getwindowgeometry --shell "\$window")"
step() { sleep 0.4; }
step; xdotool key Return          # the about box
step; xdotool mousemove \$((X + 180)) \$((Y + 180))  # screen pixel (60, 50) of a 960 x 720 window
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
deadline=\$((SECONDS + 15))
while kill -0 \$pid 2>/dev/null; do
  ((SECONDS < deadline)) || { echo "the editor did not end" >&2; kill \$pid; exit 1; }
  sleep 0.1
done
wait \$pid
DRIVE
timeout 90 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$output/drive.sh" || fail "the editor run failed"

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
