#!/usr/bin/env bash
# The command line on the sample world and on worlds damaged on purpose:
# what each command prints, its exit status, the files it writes, and the
# Tiled export rasterized by Tiled's own tmxrasterizer, pixel for pixel
# the picture render makes. Usage: cli_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: cli_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
program=$(realpath "$program")
mkworld=$(realpath "$mkworld")
rm -rf "$output"
mkdir -p "$output"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$output/runtime"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
for tool in tmxrasterizer tiled compare python3; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

# run NAME ARGS...: runs the program, keeps its status, stdout and stderr.
run() {
  local name=$1
  shift
  set +e
  timeout 60 "$program" "$@" >"$output/$name.out" 2>"$output/$name.err" </dev/null
  status=$?
  set -e
  out=$(cat "$output/$name.out")
  err=$(cat "$output/$name.err")
}
expect_status() {  # NAME WANTED
  [[ $status == "$2" ]] || fail "$1: exit status $status, not $2 (stderr: $err)"
}
expect_err() {  # NAME LINE: stderr holds exactly this line
  grep -qxF -- "$2" "$output/$1.err" || fail "$1: stderr has no line '$2'; it said: $err"
}
expect_out() {
  grep -qxF -- "$2" "$output/$1.out" || fail "$1: stdout has no line '$2'; it said: $out"
}
same_picture() {  # A B WHAT
  local differing
  differing=$(compare -metric AE "$1" "$2" null: 2>&1) || true
  [[ $differing == 0 ]] || fail "$3: $differing pixels differ ($1, $2)"
}
# The colour of a pixel as "r,g,b".
pixel() {
  python3 - "$1" "$2" "$3" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
x, y = int(sys.argv[2]), int(sys.argv[3])
pos, idat, ihdr = 8, b"", None
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR": ihdr = struct.unpack(">IIBBBBB", body)
    if kind == b"IDAT": idat += body
    pos += 12 + length
width, height, depth, colour = ihdr[:4]
assert (depth, colour) == (8, 2), "not 8-bit RGB: depth %d colour type %d" % (depth, colour)
raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytearray(width * 3)
for r in range(height):
    f, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = prev[i]
        c = prev[i - 3] if i >= 3 else 0
        p = a + b - c
        pred = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
        line[i] = (line[i] + [0, a, b, (a + b) // 2, pred][f]) & 255
    rows.append(line)
    prev = line
print("%d,%d,%d" % tuple(rows[y][3 * x:3 * x + 3]))
PY
}

# resaved_imports_exactly TMX MAP: Tiled's own re-saves of the export (TMX,
# JSON, JSON with the tile sets embedded; Tiled renumbers first gids) each
# import as the map it was exported from, byte for byte.
resaved_imports_exactly() {
  local tmx=$1 map=$2 name resaved
  name=$(basename "$tmx" .tmx)
  resaved="$output/resaved-$(basename "$(dirname "$tmx")")-$name"
  mkdir -p "$resaved"
  tiled --export-map tmx "$tmx" "$resaved/$name.tmx" 2>/dev/null || fail "Tiled could not re-save $tmx"
  tiled --export-map json "$tmx" "$resaved/$name.tmj" 2>/dev/null || fail "Tiled could not save $tmx as JSON"
  tiled --embed-tilesets --export-map json "$tmx" "$resaved/$name-embedded.tmj" 2>/dev/null ||
    fail "Tiled could not save $tmx as JSON with its tile sets"
  ! grep -q 'firstgid="257"' "$resaved/$name.tmx" || fail "Tiled kept the first gids of $tmx: nothing is shown"
  for copy in "$resaved/$name.tmx" "$resaved/$name.tmj" "$resaved/$name-embedded.tmj"; do
    run "import_$name" -C "$world" import "$copy" "$world/MAPS/BACK.MWV"
    expect_status "import of $copy" 0
    cmp -s "$map" "$world/MAPS/BACK.MWV" || fail "$copy imports as another map than $map"
    rm -f "$world/MAPS/BACK.MWV"
  done
}

fresh_world() {  # NAME: a new sample world in $output/NAME
  "$mkworld" "$output/$1" >/dev/null || { echo "FAIL: mkworld failed" >&2; exit 1; }
  world="$output/$1"
}

# --- The command line itself -------------------------------------------
run help --help
expect_status help 0
for command in render sheet export check info --help --version -C --fullscreen; do
  grep -qF -- "$command" "$output/help.out" || fail "--help does not name $command"
done
run help_short -h
[[ $status == 0 && $out == "$(cat "$output/help.out")" ]] || fail "-h is not --help"
run version --version
expect_status version 0
[[ $out =~ ^mapweave\ [0-9] ]] || fail "--version said '$out'"
run version_short -V
[[ $out == "$(cat "$output/version.out")" ]] || fail "-V is not --version"

fresh_world sample
cd "$output"
while IFS='|' read -r name args; do
  # shellcheck disable=SC2086
  run "usage_$name" $args
  expect_status "usage_$name" 2
  [[ -n $err && -z $out ]] || fail "usage_$name: a wrong command line must be told on stderr alone"
done <<'CASES'
no_operands|-C sample render
one_operand|-C sample render sample/MAPS/ISLAND.MWV
too_many|-C sample info a b
scale_zero|-C sample render --scale 0 sample/MAPS/ISLAND.MWV x.png
scale_word|-C sample render --scale big sample/MAPS/ISLAND.MWV x.png
scale_missing|-C sample render sample/MAPS/ISLAND.MWV x.png --scale
columns_zero|-C sample sheet --columns 0 sample/TILES/TERRAIN.TWV x.png
foreign_option|-C sample render --palette p sample/MAPS/ISLAND.MWV x.png
unknown_option|--colour
world_twice|-C sample check sample
no_world|-C nowhere check
outside_world|-C sample info /etc/hostname
fullscreen_command|--fullscreen check
CASES
[[ ! -e $output/x.png ]] || fail "a wrong command line wrote a picture"
cd - >/dev/null

# --- The editor's start ------------------------------------------------
started=$SECONDS
run editor_no_world "$output/no-such-world"
expect_status editor_no_world 2
expect_err editor_no_world "mapweave: $output/no-such-world: no such world folder"
set +e
(cd "$world" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 20 "$program" \
  >"$output/editor_no_display.out" 2>"$output/editor_no_display.err" </dev/null)
status=$?
set -e
err=$(cat "$output/editor_no_display.err")
expect_status editor_no_display 2
[[ $err == *"no display"* ]] || fail "without a display the editor said: '$err'"
((SECONDS - started < 10)) || fail "the editor took $((SECONDS - started)) s to give up without a display"
# The display the user names is not there either: the same answer.
set +e
(cd "$world" && env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 timeout 20 "$program" \
  >"$output/editor_named_display.out" 2>"$output/editor_named_display.err" </dev/null)
status=$?
set -e
err=$(cat "$output/editor_named_display.err")
expect_status editor_named_display 2
[[ $err == *"no display"* ]] || fail "without the display it was told to use the editor said: '$err'"

# --- The sample world --------------------------------------------------
run check_sample -C "$world" check
expect_status check_sample 0
expect_out check_sample "checked 3 tables, 2 maps, 2 tile sets, 1 palette: no problems, 0 warnings"
[[ -z $err ]] || fail "the sample world's check said on stderr: $err"
run check_operand check "$world"
[[ $status == 0 && $out == "$(cat "$output/check_sample.out")" ]] || fail "check WORLD is not -C WORLD check"

# Every path is found whatever its case, relative to the current folder.
run info_map -C "$world" info "$world/maps/island.mwv"
expect_status info_map 0
expect_out info_map "$world/maps/island.mwv: map, 64 x 64 cells"
expect_out info_map "palette: serial 0 (PALETTE\\DAYLIGHT.HWV)"
expect_out info_map "neighbours: above 0, below 0, left 0, right 1"
grep -q '^tile set 1: serial 1 (TILES\\VILLAGE.TWV), [0-9]* cells$' "$output/info_map.out" ||
  fail "info on the map does not name its second tile set: $out"
while IFS='|' read -r file line; do
  run info_each -C "$world" info "$world/$file"
  expect_status "info $file" 0
  grep -qF -- "$line" "$output/info_each.out" || fail "info $file said '$out', not '$line'"
done <<'CASES'
TILES/TERRAIN.TWV|tile set, 75 blocks of 24 x 20 pixels
PALETTE/DAYLIGHT.HWV|palette, 128 colours, registers 64 to 191
TWV.TBL|serial table, 2 entries
HWV.TBL|serial table, 1 entry
CONFIG.MED|editor configuration, map to open: MAPS\ISLAND.MWV
basefont.fff|font, 96 glyphs
basefont.bmp|picture,
CASES
# A file that is not there is a problem in the files, told about itself.
run absent_info -C "$world" info "$world/MAPS/NOWHERE.MWV"
run absent_render -C "$world" render "$world/MAPS/NOWHERE.MWV" "$output/absent.png"
for name in absent_info absent_render; do
  expect_status "$name" 1
  expect_err "$name" "$world/MAPS/NOWHERE.MWV: no such file"
done
[[ ! -e $output/absent.png ]] || fail "a map that is not there was rendered"
printf 'hello' >"$world/NOTES.TXT"
run info_foreign -C "$world" info "$world/NOTES.TXT"
expect_status info_foreign 1
[[ $err == "$world/NOTES.TXT: "* ]] || fail "info on a stray file said: $err"
rm "$world/NOTES.TXT"

for map in island islet; do
  run "render_$map" -C "$world" render "$world/MAPS/${map^^}.MWV" "$output/$map.png"
  expect_status "render_$map" 0
  run "export_$map" -C "$world" export "$world/MAPS/${map^^}.MWV" "$output/tiled"
  expect_status "export_$map" 0
  [[ -f $output/tiled/$map.tmx ]] || fail "export wrote no $map.tmx"
  (cd "$output/tiled" && tmxrasterizer --no-smoothing "$map.tmx" "$output/$map-tiled.png" 2>/dev/null) ||
    fail "tmxrasterizer could not draw $map.tmx"
  same_picture "$output/$map.png" "$output/$map-tiled.png" "Tiled's picture of $map"
done
identify -format '%w x %h' "$output/island.png" | grep -qx '1536 x 1280' || fail "island.png is not 64 x 64 cells"
for file in island-terrain.tsx island-terrain.png island-village.tsx island-village.png islet.tmx; do
  [[ -f $output/tiled/$file ]] || fail "export wrote no $file"
done
grep -qF '<property name="right" type="int" value="1"/>' "$output/tiled/island.tmx" ||
  fail "the map's right neighbour is not a map property"
grep -qF '<property name="tileset1" type="int" value="1"/>' "$output/tiled/island.tmx" ||
  fail "the map's second tile set serial is not a map property"
leftovers=$(find "$output/tiled" -name '*~new')
[[ -z $leftovers ]] || fail "export left half-written files: $leftovers"

# --- Back from Tiled ---------------------------------------------------
for map in island islet; do
  run "check_tiled_$map" -C "$world" check "$output/tiled/$map.tmx"
  expect_status "check_tiled_$map" 0
  [[ $out == "$output/tiled/$map.tmx: import would take it: "*" cells, 2 tile sets" && -z $err ]] ||
    fail "check of the exported $map said: $out $err"
  resaved_imports_exactly "$output/tiled/$map.tmx" "$world/MAPS/${map^^}.MWV"
done
# Cells changed in Tiled's CSV come back as those cells, and the same
# with the layer packed as base64 and zlib; a flipped cell is refused.
python3 - "$output/resaved-tiled-island/island.tmx" "$output/resaved-tiled-island/edited" <<'PY'
import base64, re, struct, sys, zlib
text = open(sys.argv[1]).read()
firstgids = [int(g) for g in re.findall(r'firstgid="(\d+)"', text)]
head, csv, tail = re.match(r'(?s)(.*<data encoding="csv">)(.*?)(</data>.*)', text).groups()
gids = [int(g) for g in csv.replace("\n", "").split(",")]
gids[0] = firstgids[0] + 3            # cell (0, 0): terrain block 3
gids[64 * 2 + 5] = firstgids[1] + 7   # cell (5, 2): village block 7
def save(name, body, data_tag):
    open(sys.argv[2] + "-" + name + ".tmx", "w").write(head.replace('<data encoding="csv">', data_tag) + body + tail)
save("csv", ",".join(map(str, gids)), '<data encoding="csv">')
packed = base64.b64encode(zlib.compress(struct.pack("<%dI" % len(gids), *gids))).decode()
save("zlib", packed, '<data encoding="base64" compression="zlib">')
gids[1] |= 0x80000000
save("flipped", ",".join(map(str, gids)), '<data encoding="csv">')
PY
for kind in csv zlib; do
  run "import_edited_$kind" -C "$world" import "$output/resaved-tiled-island/edited-$kind.tmx" "$world/MAPS/EDITED.MWV"
  expect_status "import_edited_$kind" 0
  python3 - "$world/MAPS/ISLAND.MWV" "$world/MAPS/EDITED.MWV" <<'PY' || fail "the $kind edit did not import as made"
import sys
old, new = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
count, width, height = old[6], old[7], old[8]
blocks, sets = 20 + count, 20 + count + width * height
changed = {i for i in range(len(old)) if old[i] != new[i]}
want = {blocks: 3, sets: 0, blocks + 2 * 64 + 5: 7, sets + 2 * 64 + 5: 1}
assert len(old) == len(new), "the sizes differ"
assert changed <= set(want), "bytes changed that were not edited: %s" % sorted(changed - set(want))[:5]
assert all(new[k] == v for k, v in want.items()), "the edited cells are not what was edited"
PY
  rm -f "$world/MAPS/EDITED.MWV"
done
run check_flipped -C "$world" check "$output/resaved-tiled-island/edited-flipped.tmx"
run import_flipped -C "$world" import "$output/resaved-tiled-island/edited-flipped.tmx" "$world/MAPS/EDITED.MWV"
for name in check_flipped import_flipped; do
  expect_status "$name" 1
  [[ $(cat "$output/$name.err") == "$output/resaved-tiled-island/edited-flipped.tmx: cell (1, 0) is flipped or rotated (gid "* ]] ||
    fail "$name said: $(cat "$output/$name.err")"
done
[[ ! -e $world/MAPS/EDITED.MWV ]] || fail "a map with a flipped cell was imported"
# An export one of whose files cannot be written writes none of them: a
# folder stands where the village picture would go.
mkdir -p "$output/blocked/island-village.png"
run export_blocked -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/blocked"
expect_status export_blocked 1
[[ $err == *"island-village.png: cannot be written"* ]] || fail "the blocked export said: '$err'"
written=$(cd "$output/blocked" && find . -mindepth 1 ! -path ./island-village.png | sort | tr '\n' ' ')
[[ -z $written ]] || fail "the blocked export left: $written"

run render_scaled -C "$world" render --scale 2 "$world/MAPS/ISLET.MWV" "$output/islet2.png"
expect_status render_scaled 0
convert "$output/islet.png" -sample 200% "$output/islet-doubled.png"
same_picture "$output/islet2.png" "$output/islet-doubled.png" "render --scale 2"

run sheet -C "$world" sheet --columns 5 "$world/TILES/TERRAIN.TWV" "$output/sheet.png"
expect_status sheet 0
identify -format '%w x %h' "$output/sheet.png" | grep -qx '120 x 300' || fail "75 blocks 5 to a row is not 120 x 300"
# Without --palette the sheet has the colours of palette serial 0, which
# the sample map uses too: block 0 of the terrain set is the sheet's top
# left and one of the map's cells.
run sheet_palette -C "$world" sheet --palette "$world/PALETTE/DAYLIGHT.HWV" --columns 5 "$world/TILES/TERRAIN.TWV" \
  "$output/sheet-palette.png"
same_picture "$output/sheet.png" "$output/sheet-palette.png" "sheet without --palette"
mv "$world/HWV.TBL" "$output/HWV.TBL.kept"
run sheet_default -C "$world" sheet --columns 5 "$world/TILES/TERRAIN.TWV" "$output/sheet-default.png"
expect_status sheet_default 0
mv "$output/HWV.TBL.kept" "$world/HWV.TBL"
differing=$(compare -metric AE "$output/sheet.png" "$output/sheet-default.png" null: 2>&1) || true
[[ $differing != 0 ]] || fail "without HWV.TBL the sheet still has the palette's colours"

# Writes are whole or not at all: a failed render leaves the old picture.
cp "$output/island.png" "$output/kept.png"
run render_nowhere -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/no-folder/x.png"
expect_status render_nowhere 1
[[ $err == "$output/no-folder/x.png: cannot be written: "* ]] || fail "a picture with no folder said: $err"

# --- Damaged worlds ----------------------------------------------------
fresh_world no_table
rm "$world/TWV.TBL"
run check_no_table -C "$world" check
expect_status check_no_table 1
expect_err check_no_table "$world/TWV.TBL: no such file"
run render_no_table -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/kept.png"
expect_status render_no_table 1
expect_err render_no_table "$world/TWV.TBL: no such file"
cmp -s "$output/kept.png" "$output/island.png" || fail "a render that failed changed the picture already there"

fresh_world damaged_map
head -c 30 "$world/MAPS/ISLAND.MWV" >"$world/short" && mv "$world/short" "$world/MAPS/ISLAND.MWV"
run check_damaged -C "$world" check
expect_status check_damaged 1
expect_err check_damaged "$world/MAPS/ISLAND.MWV: Error reading file"
tail -n 1 "$output/check_damaged.out" | grep -q '^checked 3 tables, 1 map, 2 tile sets, 1 palette: 1 problem, 0 warnings$' ||
  fail "the last line of the damaged map's check: $out"
run render_damaged -C "$world" render "$world/maps/island.mwv" "$output/damaged.png"
expect_status render_damaged 1
expect_err render_damaged "$world/maps/island.mwv: Error reading file"
[[ ! -e $output/damaged.png ]] || fail "a map that cannot be read was rendered"
run info_damaged -C "$world" info "$world/MAPS/ISLAND.MWV"
expect_status info_damaged 1
printf 'MFF\x07' >"$world/MAPS/ISLET.MWV"
run export_foreign -C "$world" export "$world/MAPS/ISLET.MWV" "$output/foreign"
expect_status export_foreign 1
[[ $err == "$world/MAPS/ISLET.MWV: "* ]] || fail "a map of another format said: $err"

fresh_world missing_set
rm "$world/TILES/VILLAGE.TWV"
run check_missing_set -C "$world" check
expect_status check_missing_set 1
expect_err check_missing_set "$world/MAPS/ISLAND.MWV: tile set serial 1 names TILES\\VILLAGE.TWV, which does not exist"
expect_err check_missing_set "$world/TWV.TBL: Warning: entry 1 names TILES\\VILLAGE.TWV, which does not exist"
run export_missing_set -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/missing-set"
expect_status export_missing_set 1
expect_err export_missing_set "$world/MAPS/ISLAND.MWV: tile set serial 1 names TILES\\VILLAGE.TWV, which does not exist"
[[ ! -e $output/missing-set/island.tmx ]] || fail "a map whose tile set is missing was exported"

fresh_world beyond
# Slot 1 of the islet names tile set serial 9; TWV.TBL has 2 entries.
python3 - "$world/MAPS/ISLET.MWV" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[21] = 9
open(path, "wb").write(data)
PY
run check_beyond -C "$world" check
expect_status check_beyond 1
expect_err check_beyond "$world/MAPS/ISLET.MWV: tile set serial 9 is not in TWV.TBL, which has 2 entries"

fresh_world bad_cells
# Cells that refer to nothing: a block beyond the terrain set's 75 and a
# tile set index the map does not have; then twelve more of the first kind.
python3 - "$world/MAPS/ISLAND.MWV" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
count, width, height = data[6], data[7], data[8]
blocks, sets = 20 + count, 20 + count + width * height
def put(x, y, s, b):
    data[blocks + y * width + x] = b
    data[sets + y * width + x] = s
put(3, 2, 0, 200)
put(5, 0, 7, 4)
for x in range(12):
    put(x, 10, 0, 100 + x)
open(path, "wb").write(data)
PY
run check_cells -C "$world" check
expect_status check_cells 1
expect_err check_cells "$world/MAPS/ISLAND.MWV: cell (5, 0) names tile set index 7; the map has 2 tile sets"
expect_err check_cells "$world/MAPS/ISLAND.MWV: cell (3, 2) names block 200 of tile set index 0 (TILES\\TERRAIN.TWV has 75 blocks)"
expect_err check_cells "$world/MAPS/ISLAND.MWV: 14 bad cells in all, 10 of them shown"
cells_told=$(grep -c ': cell (' "$output/check_cells.err" || true)
[[ $cells_told == 10 ]] || fail "check told $cells_told bad cells, not 10"
run render_cells -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/cells.png"
expect_status render_cells 0
# The missing-block pattern in the VGA colours: light magenta at the
# cell's corner square, white on its diagonal.
[[ $(pixel "$output/cells.png" $((3 * 24 + 1)) $((2 * 20 + 1))) == "255,85,255" ]] ||
  fail "the cell naming block 200 is not the missing-block pattern"
[[ $(pixel "$output/cells.png" $((5 * 24)) 0) == "255,255,255" ]] ||
  fail "the cell naming tile set index 7 does not have the pattern's cross"
run export_cells -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/cells-tiled"
expect_status export_cells 0
(cd "$output/cells-tiled" && tmxrasterizer --no-smoothing island.tmx "$output/cells-tiled.png" 2>/dev/null) ||
  fail "tmxrasterizer could not draw the map with bad cells"
same_picture "$output/cells.png" "$output/cells-tiled.png" "Tiled's picture of the map with bad cells"
grep -qF '<property name="block" type="int" value="200"/>' "$output/cells-tiled/island-missing.tsx" ||
  fail "the missing tile of block 200 does not keep its block number"
resaved_imports_exactly "$output/cells-tiled/island.tmx" "$world/MAPS/ISLAND.MWV"

# Ten bad cells are all shown, without a count; the eleventh brings it.
for bad in 10 11; do
  python3 - "$world/MAPS/ISLAND.MWV" "$bad" <<'PY'
import sys
path, bad = sys.argv[1], int(sys.argv[2])
data = bytearray(open(path, "rb").read())
count, width, height = data[6], data[7], data[8]
blocks = 20 + count
# Of the fourteen bad cells, row 10 holds twelve; keep 12 - (14 - bad) of them bad.
for x in range(12):
    data[blocks + 10 * width + x] = 100 + x if x < bad - 2 else 0
open(path, "wb").write(data)
PY
  run "check_cells_$bad" -C "$world" check
  expect_status "check_cells_$bad" 1
  told=$(grep -c ': cell (' "$output/check_cells_$bad.err" || true)
  [[ $told == 10 ]] || fail "with $bad bad cells check told $told of them, not 10"
  counts=$(grep -c 'bad cells in all' "$output/check_cells_$bad.err" || true)
  ((bad == 10 ? counts == 0 : counts == 1)) || fail "with $bad bad cells check said: $err"
done
expect_err check_cells_11 "$world/MAPS/ISLAND.MWV: 11 bad cells in all, 10 of them shown"

fresh_world warnings
# An entry no map uses, and one that names a file that is not there.
python3 - "$world/TWV.TBL" <<'PY'
import struct, sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
count = struct.unpack("<h", data[4:6])[0]
def entry(text):
    return text.encode().ljust(80, b"\0")
data[4:6] = struct.pack("<h", count + 2)
data += entry("TILES\\TERRAIN.TWV") + entry("C:\\TILES\\GONE.TWV")
open(path, "wb").write(data)
PY
run check_warnings -C "$world" check
expect_status check_warnings 0
expect_err check_warnings "$world/TWV.TBL: Warning: entry 3 names C:\\TILES\\GONE.TWV, which does not exist"
expect_err check_warnings "$world/TWV.TBL: Warning: entry 2 (TILES\\TERRAIN.TWV) is used by no map"
expect_out check_warnings "checked 3 tables, 2 maps, 3 tile sets, 1 palette: no problems, 2 warnings"

((failures == 0)) || { echo "$failures checks failed; outputs in $output" >&2; exit 1; }
echo "ok: the command line on the sample world and on damaged worlds"
