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
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"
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
# Our PNGs read without a PNG library: "kind FILE" prints the bit depth,
# the colour type and the number of palette entries; "pixel FILE X Y" the
# colour of a pixel as "r,g,b", through the palette.
cat >"$output/png.py" <<'PY'
import struct, sys, zlib
data = open(sys.argv[2], "rb").read()
pos, idat, ihdr, plte = 8, b"", None, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR": ihdr = struct.unpack(">IIBBBBB", body)
    if kind == b"PLTE": plte = body
    if kind == b"IDAT": idat += body
    pos += 12 + length
width, height, depth, colour = ihdr[:4]
if sys.argv[1] == "kind":
    print(depth, colour, len(plte) // 3)
    sys.exit(0)
assert (depth, colour) == (8, 3), "not 8-bit indexed: depth %d colour type %d" % (depth, colour)
raw, rows, prev = zlib.decompress(idat), [], bytearray(width)
for r in range(height):
    f, line = raw[r * (width + 1)], bytearray(raw[r * (width + 1) + 1:(r + 1) * (width + 1)])
    for i in range(width):
        a = line[i - 1] if i >= 1 else 0
        b = prev[i]
        c = prev[i - 1] if i >= 1 else 0
        p = a + b - c
        pred = a if abs(p - a) <= abs(p - b) and abs(p - a) <= abs(p - c) else (b if abs(p - b) <= abs(p - c) else c)
        line[i] = (line[i] + [0, a, b, (a + b) // 2, pred][f]) & 255
    rows.append(line)
    prev = line
if sys.argv[1] == "where":  # every pixel of the colour R,G,B, as "x y"
    want = bytes(int(v) for v in sys.argv[3].split(","))
    for y, line in enumerate(rows):
        for x, i in enumerate(line):
            if plte[3 * i:3 * i + 3] == want: print(x, y)
    sys.exit(0)
index = rows[int(sys.argv[4])][int(sys.argv[3])]
print("%d,%d,%d" % tuple(plte[3 * index:3 * index + 3]))
PY
pixel() { python3 "$output/png.py" pixel "$@"; }
# Every picture the program writes: 8-bit indexed, the 256 registers.
expect_indexed() {  # FILE
  local kind
  kind=$(python3 "$output/png.py" kind "$1")
  [[ $kind == "8 3 256" ]] || fail "$1 is not an 8-bit indexed PNG of 256 colours (depth, type, colours: $kind)"
}

# tiled_draws WORLD MAP FOLDER FILE WHAT: tmxrasterizer draws FOLDER/FILE
# pixel for pixel as render draws MAP.
tiled_draws() {
  "$program" -C "$1" render "$2" "$output/drawn-by-render.png" >/dev/null 2>&1 || fail "$5: render failed"
  (cd "$3" && tmxrasterizer --no-smoothing "$4" "$output/drawn-by-tiled.png" 2>/dev/null) ||
    fail "$5: tmxrasterizer could not draw $4"
  same_picture "$output/drawn-by-render.png" "$output/drawn-by-tiled.png" "$5"
}
# same_tile_counts FOLDER MAP.tmx: Tiled's JSON export of the map, tile
# sets embedded, has the tile counts the map's .tsx files say.
same_tile_counts() {
  (cd "$1" && tiled --embed-tilesets --export-map json "$2" "$output/embedded.json" 2>/dev/null) ||
    { fail "Tiled could not read $1/$2"; return; }
  python3 - "$1" "$2" "$output/embedded.json" <<'PY' || fail "Tiled counts the tiles of $1/$2 otherwise"
import json, re, sys
folder, tmx, embedded = sys.argv[1:]
sources = re.findall(r'source="([^"]*\.tsx)"', open(folder + "/" + tmx).read())
ours = [int(re.search(r'tilecount="(\d+)"', open(folder + "/" + s).read()).group(1)) for s in sources]
theirs = [t["tilecount"] for t in json.load(open(embedded))["tilesets"]]
if ours != theirs:
    sys.exit("tile counts: ours %s, Tiled's %s" % (ours, theirs))
PY
}
# set_table WORLD PATH...: TWV.TBL holds these paths, serial 0 first.
set_table() {
  python3 - "$@" <<'PY'
import sys
world, paths = sys.argv[1], sys.argv[2:]
table = world + "/TWV.TBL"
data = bytearray(open(table, "rb").read()[:4]) + len(paths).to_bytes(2, "little")
for p in paths:
    data += p.encode().ljust(80, b"\0")
open(table, "wb").write(data)
PY
}
# make_map FROM TO SERIALS WIDTH HEIGHT CELLS: a map with FROM's header,
# the tile set serials (comma separated), the size, and the cells that the
# Python expression CELLS of x and y gives as (slot, block).
make_map() {
  python3 - "$@" <<'PY'
import sys
source, target, serials, width, height, cells = sys.argv[1:]
serials, width, height = [int(s) for s in serials.split(",")], int(width), int(height)
head = bytearray(open(source, "rb").read()[:20])
head[6], head[7], head[8] = len(serials), width, height
pairs = [eval(cells, {"x": x, "y": y}) for y in range(height) for x in range(width)]
data = head + bytes(serials) + bytes(b for s, b in pairs) + bytes(s for s, b in pairs)
open(target, "wb").write(data)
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
for command in render sheet import-sheet export check info diff textconv --help --version -C --fullscreen; do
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
import_columns_zero|-C sample import-sheet --columns 0 x.png sample/TILES/TERRAIN.TWV
import_one_operand|-C sample import-sheet x.png
import_outside_world|-C sample import-sheet x.png /etc/hostname
merge_without_base|-C sample import x.tmx sample/MAPS/NEW.MWV --merge
merge_and_force|-C sample import --merge b.tmx --force x.tmx sample/MAPS/NEW.MWV
check_merge_without_tilesets|-C sample check --merge b.tmx x.tmx
foreign_option|-C sample render --palette p sample/MAPS/ISLAND.MWV x.png
unknown_option|--colour
world_twice|-C sample check sample
no_world|-C nowhere check
outside_world|-C sample info /etc/hostname
fullscreen_command|--fullscreen check
export_format|-C sample export --format xml sample/MAPS/ISLAND.MWV out
export_json_elsewhere|-C sample render --json sample/MAPS/ISLAND.MWV x.png
diff_one_operand|-C sample diff sample/MAPS/ISLAND.MWV
diff_picture_missing|-C sample diff sample/MAPS/ISLAND.MWV sample/MAPS/ISLET.MWV --picture
textconv_two|-C sample textconv sample/MAPS/ISLAND.MWV sample/MAPS/ISLET.MWV
CASES
[[ ! -e $output/x.png && ! -e $output/out ]] || fail "a wrong command line wrote a file"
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
  [[ $out == "$output/tiled/$map.tmx" ]] || fail "export of $map said '$out', not the map file's path"
  [[ -f $output/tiled/$map.tmx ]] || fail "export wrote no $map.tmx"
  (cd "$output/tiled" && tmxrasterizer --no-smoothing "$map.tmx" "$output/$map-tiled.png" 2>/dev/null) ||
    fail "tmxrasterizer could not draw $map.tmx"
  # Tiled's picture is RGBA and ours indexed: ImageMagick compares the
  # colours the pixels show, not their bytes.
  same_picture "$output/$map.png" "$output/$map-tiled.png" "Tiled's picture of $map"
  expect_indexed "$output/$map.png"
done
for picture in "$output"/tiled/*.png; do expect_indexed "$picture"; done
identify -format '%w x %h' "$output/island.png" | grep -qx '1536 x 1280' || fail "island.png is not 64 x 64 cells"
for file in island-terrain.tsx island-terrain.png island-village.tsx island-village.png islet.tmx; do
  [[ -f $output/tiled/$file ]] || fail "export wrote no $file"
done
grep -qF '<property name="right" type="int" value="1"/>' "$output/tiled/island.tmx" ||
  fail "the map's right neighbour is not a map property"
grep -qF '<property name="tileset1" type="int" value="1"/>' "$output/tiled/island.tmx" ||
  fail "the map's second tile set serial is not a map property"
for file in island.tmx island-terrain.tsx; do
  grep -q '^<[a-z]* version="1.10" tiledversion="1.10.2" ' "$output/tiled/$file" || fail "$file has no tiledversion"
done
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
  [[ $(cat "$output/$name.err") == "$output/resaved-tiled-island/edited-flipped.tmx: cell (1, 0) shows tile "*" flipped or rotated; "*": flip it back in Tiled" ]] ||
    fail "$name said: $(cat "$output/$name.err")"
done
[[ ! -e $world/MAPS/EDITED.MWV ]] || fail "a map with a flipped cell was imported"
# A target whose name, or a folder's on the way, DOS would cut or refuse
# is refused with the reason: nothing is written under a cut name.
mkdir -p "$world/Long Folder"
while IFS='|' read -r name target said; do
  run "import_named_$name" -C "$world" import "$output/tiled/islet.tmx" "$world/$target"
  expect_status "import_named_$name" 2
  expect_err "import_named_$name" "$world/$target: $said"
done <<'CASES'
long|MAPS/LONGERNAME.MWV|names are up to 8 letters, a dot and 3: give the map a name DOS keeps as it is
extension|MAPS/ISLET.MWVX|names are up to 8 letters, a dot and 3: give the map a name DOS keeps as it is
space|MAPS/NEW MAP.MWV|the name holds a space, which DOS names cannot: give the map a name DOS keeps as it is
folder|Long Folder/ISLET.MWV|its folder Long Folder: the name holds a space, which DOS names cannot: give the folder a name DOS keeps as it is
CASES
[[ -z $(find "$world/MAPS" "$world/Long Folder" -newer "$output/tiled/islet.tmx" -type f) ]] ||
  fail "an import to a name DOS would cut or refuse wrote a file"
rmdir "$world/Long Folder"
# A target that cannot be made says why: a folder that is not there, a
# link to nothing; a link out of the world is no file of it, for import
# and for the commands that read.
outside="$output/outside-world"
mkdir -p "$outside"
cp "$world/MAPS/ISLET.MWV" "$outside/AWAY.MWV"
ln -sfn "$world/MAPS/GONE.MWV" "$world/MAPS/DANGLING.MWV"
ln -sfn "$outside" "$world/AWAY"
ln -sfn "$outside/AWAY.MWV" "$world/MAPS/AWAY.MWV"
while IFS='|' read -r name target said; do
  run "import_unreachable_$name" -C "$world" import "$output/tiled/islet.tmx" "$world/$target"
  expect_status "import_unreachable_$name" 1
  expect_err "import_unreachable_$name" "$world/$target: ${said//WORLD/$world}"
done <<'CASES'
folder|NOFOLDER/NEW.MWV|cannot be written: its folder WORLD/NOFOLDER is not there: make the folder, or give a path to one that is
dangling|MAPS/DANGLING.MWV|cannot be written: it is a link to a file that is not there: remove the link, or make the file it leads to
linked folder|AWAY/NEW.MWV|no such file
linked file|MAPS/AWAY.MWV|no such file
CASES
for command in info render export; do
  case $command in
    render) words=("$world/MAPS/AWAY.MWV" "$output/away.png") ;;
    export) words=("$world/MAPS/AWAY.MWV" "$output/away-export") ;;
    *) words=("$world/MAPS/AWAY.MWV") ;;
  esac
  run "outside_link_$command" -C "$world" "$command" "${words[@]}"
  expect_status "outside_link_$command" 1
  expect_err "outside_link_$command" "$world/MAPS/AWAY.MWV: no such file"
done
cmp -s "$outside/AWAY.MWV" "$world/MAPS/ISLET.MWV" || fail "an import through a link out of the world wrote there"
[[ ! -e $outside/NEW.MWV && ! -e $world/MAPS/GONE.MWV && ! -e $world/NOFOLDER ]] ||
  fail "an import to a target it cannot reach wrote a file"
rm -f "$world/MAPS/DANGLING.MWV" "$world/AWAY" "$world/MAPS/AWAY.MWV"
# An export one of whose files cannot be written writes none of them: a
# folder stands where the village picture would be written before it
# takes its name.
mkdir -p "$output/blocked/island-village.png~new"
run export_blocked -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/blocked"
expect_status export_blocked 1
[[ $err == *"island-village.png: cannot be written"* ]] || fail "the blocked export said: '$err'"
written=$(cd "$output/blocked" && find . -mindepth 1 ! -path ./island-village.png~new | sort | tr '\n' ' ')
[[ -z $written ]] || fail "the blocked export left: $written"
# Nor does it leave the folder it made: here no file may grow past 4 KiB.
set +e
(trap '' XFSZ && ulimit -f 4 && exec "$program" -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/cut-short") \
  >"$output/export_cut.out" 2>"$output/export_cut.err"
status=$?
set -e
err=$(cat "$output/export_cut.err")
expect_status export_cut 1
[[ $err == *": cannot be written: "* ]] || fail "the export cut short said: '$err'"
[[ ! -e $output/cut-short ]] || fail "the export cut short left $(ls -A "$output/cut-short")"

# --- Tiled's JSON files, and Tiled reading what export writes ---------
run export_json -C "$world" export --json "$world/MAPS/ISLET.MWV" "$output/json-islet"
expect_status export_json 0
run export_format_json -C "$world" export --format json "$world/MAPS/ISLET.MWV" "$output/json-format"
expect_status export_format_json 0
diff -r "$output/json-islet" "$output/json-format" >/dev/null || fail "--format json is not --json"
for map in islet island; do
  run "export_json_$map" -C "$world" export --json "$world/MAPS/${map^^}.MWV" "$output/tiled-json"
  expect_status "export_json_$map" 0
  [[ $out == "$output/tiled-json/$map.tmj" ]] || fail "export --json of $map said '$out'"
  tiled_draws "$world" "$world/MAPS/${map^^}.MWV" "$output/tiled-json" "$map.tmj" "Tiled's picture of $map.tmj"
  # Tiled reads the same map from both: cells, properties, tile sets.
  for kind in tiled-json:tmj tiled:tmx; do
    (cd "$output/${kind%%:*}" && tiled --export-map tmx "$map.${kind#*:}" "resaved-$map.tmx" 2>/dev/null) ||
      fail "Tiled could not read $map.${kind#*:}"
  done
  sed 's/\.tsj"/.tsx"/' "$output/tiled-json/resaved-$map.tmx" | cmp -s - "$output/tiled/resaved-$map.tmx" ||
    fail "Tiled reads $map.tmj otherwise than $map.tmx"
  same_tile_counts "$output/tiled" "$map.tmx"
done
for set in island-terrain island-village; do
  for kind in tiled-json:tsj tiled:tsx; do
    (cd "$output/${kind%%:*}" && tiled --export-tileset tsx "$set.${kind#*:}" "resaved-$set.tsx" 2>/dev/null) ||
      fail "Tiled could not read $set.${kind#*:}"
  done
  cmp -s "$output/tiled-json/resaved-$set.tsx" "$output/tiled/resaved-$set.tsx" ||
    fail "Tiled reads $set.tsj otherwise than $set.tsx"
done
grep -qF 'tilecount="75" columns="15"' "$output/tiled/island-terrain.tsx" ||
  fail "the 75 blocks of the terrain set are not 15 columns of 5 rows"

run render_scaled -C "$world" render --scale 2 "$world/MAPS/ISLET.MWV" "$output/islet2.png"
expect_status render_scaled 0
convert "$output/islet.png" -sample 200% "$output/islet-doubled.png"
same_picture "$output/islet2.png" "$output/islet-doubled.png" "render --scale 2"

run sheet -C "$world" sheet --columns 5 "$world/TILES/TERRAIN.TWV" "$output/sheet.png"
expect_status sheet 0
expect_indexed "$output/sheet.png"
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
# The same registers in other colours: the comparison sees colours.
differing=$(compare -metric AE "$output/sheet.png" "$output/sheet-default.png" null: 2>&1) || true
[[ $differing != 0 ]] || fail "without HWV.TBL the sheet still has the palette's colours"

# Writes are whole or not at all: a failed render leaves the old picture.
cp "$output/island.png" "$output/kept.png"
run render_nowhere -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/no-folder/x.png"
expect_status render_nowhere 1
[[ $err == "$output/no-folder/x.png: cannot be written: "* ]] || fail "a picture with no folder said: $err"

# --- Outputs that would replace inputs ---------------------------------
# Refused, whatever the spelling or the link, and nothing in the world
# changes: neither the file read nor a table, the configuration or the font.
fresh_world guarded
(cd "$world" && find . -type f -exec sha1sum {} + | sort -k 2) >"$output/guarded.sums"
ln "$world/MAPS/ISLAND.MWV" "$output/hard.png"
ln -s "$world/TWV.TBL" "$output/soft.png"
cd "$world"
while IFS='|' read -r name told args; do
  # shellcheck disable=SC2086
  run "onto_$name" -C . $args
  expect_status "onto_$name" 1
  expect_err "onto_$name" "$told"
done <<CASES
map|MAPS/ISLET.MWV: cannot be written: it is MAPS/ISLET.MWV, which the command reads|render MAPS/ISLET.MWV MAPS/ISLET.MWV
map_case|maps/Islet.mwv: cannot be written: it is MAPS/ISLET.MWV, which the command reads|render MAPS/ISLET.MWV maps/Islet.mwv
map_dots|./TILES/../MAPS/ISLET.MWV: cannot be written: it is MAPS/ISLET.MWV, which the command reads|render MAPS/ISLET.MWV ./TILES/../MAPS/ISLET.MWV
map_absolute|$world/MAPS/ISLET.MWV: cannot be written: it is MAPS/ISLET.MWV, which the command reads|render MAPS/ISLET.MWV $world/MAPS/ISLET.MWV
map_hard_link|$output/hard.png: cannot be written: it is MAPS/ISLAND.MWV, which the command reads|render MAPS/ISLAND.MWV $output/hard.png
map_tile_set|TILES/VILLAGE.TWV: cannot be written: it is TILES/VILLAGE.TWV, which the command reads|render MAPS/ISLAND.MWV TILES/VILLAGE.TWV
tile_set|TILES/TERRAIN.TWV: cannot be written: it is TILES/TERRAIN.TWV, which the command reads|sheet TILES/TERRAIN.TWV TILES/TERRAIN.TWV
palette_option|palette/daylight.hwv: cannot be written: it is PALETTE/DAYLIGHT.HWV, which the command reads|sheet --palette PALETTE/DAYLIGHT.HWV TILES/TERRAIN.TWV palette/daylight.hwv
table|TWV.TBL: cannot be written: it is TWV.TBL, a table of the world|render MAPS/ISLAND.MWV TWV.TBL
table_case|hwv.tbl: cannot be written: it is HWV.TBL, a table of the world|sheet TILES/TERRAIN.TWV hwv.tbl
table_link|$output/soft.png: cannot be written: it is TWV.TBL, a table of the world|render MAPS/ISLET.MWV $output/soft.png
configuration|config.med: cannot be written: it is CONFIG.MED, the editor's configuration|render MAPS/ISLAND.MWV config.med
font|BASEFONT.FFF: cannot be written: it is basefont.fff, the editor's font|sheet TILES/VILLAGE.TWV BASEFONT.FFF
CASES
cd - >/dev/null
# An export never writes over a file it reads: a file of the folder that
# is a second name of the map's tile set is no file of this export's, so
# the export takes other names and the tile set stays as it was.
run export_probe -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/probe"
picture=$(cd "$output/probe" && ls -- *.png | head -n 1)
mkdir "$output/onto-export"
ln "$world/TILES/TERRAIN.TWV" "$output/onto-export/$picture"
run onto_export -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/onto-export"
expect_status onto_export 0
cmp -s "$output/onto-export/$picture" "$world/TILES/TERRAIN.TWV" || fail "the export wrote over its own tile set"
sums=$(cd "$world" && find . -type f -exec sha1sum {} + | sort -k 2)
[[ $sums == "$(cat "$output/guarded.sums")" ]] || fail "an output refused changed the world: $sums"

# A read-only output is refused as a document's save is; a link is
# followed, and stays a link to the new picture.
printf 'old' >"$output/locked.png"
chmod 444 "$output/locked.png"
run onto_read_only -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/locked.png"
expect_status onto_read_only 1
expect_err onto_read_only "$output/locked.png: cannot be written: the file is read-only"
[[ $(cat "$output/locked.png") == old && $(stat -c %a "$output/locked.png") == 444 ]] ||
  fail "a read-only output was changed"
printf 'old' >"$output/named.png"
ln -s named.png "$output/link.png"
run onto_link -C "$world" render "$world/MAPS/ISLAND.MWV" "$output/link.png"
expect_status onto_link 0
[[ -L $output/link.png ]] || fail "the link at the output was replaced by a file"
cmp -s "$output/named.png" "$output/island.png" || fail "the file the link names is not the new picture"
# --- Sheets back into tile sets ------------------------------------------
# Debian's Pillow, the third-party writer of the pictures below.
pil=/usr/bin/python3
"$pil" -c 'import PIL' 2>/dev/null || { echo "FAIL: $pil has no PIL (python3-pil)" >&2; exit 1; }
cat >"$output/sheet.py" <<'PY'
import sys
from PIL import Image
what, args = sys.argv[1], sys.argv[2:]
def spots(items):  # "x,y=v" or "x,y=r,g,b[,a]"
    for item in items:
        at, value = item.split("=")
        yield tuple(map(int, at.split(","))), tuple(map(int, value.split(",")))
if what == "edit":  # SHEET OUT TWV EXPECTED x,y=register...: the picture and the set it should make
    sheet, out, twv, expected = args[:4]
    im, data = Image.open(sheet), bytearray(open(twv, "rb").read())
    assert im.mode == "P", im.mode
    columns = im.size[0] // 24
    for (x, y), (v,) in spots(args[4:]):
        im.putpixel((x, y), v)
        block = y // 20 * columns + x // 24
        if 5 + 495 * block < len(data):
            data[5 + 495 * block + 15 + y % 20 * 24 + x % 24] = v
    im.save(out)
    open(expected, "wb").write(data)
elif what == "convert":  # SHEET OUT MODE [x,y=colour...]: RGB, RGBA, P (for a BMP), grey16, crop:WxH
    sheet, out, mode = args[:3]
    im = Image.open(sheet)
    if mode.startswith("crop:"):
        im = im.crop((0, 0) + tuple(map(int, mode[5:].split("x"))))
    elif mode == "grey16":
        im = im.convert("L").convert("I")
    elif mode != "P":
        im = im.convert(mode)
    for (x, y), colour in spots(args[3:]):
        im.putpixel((x, y), colour)
    im.save(out)
elif what == "blank":  # REF OUT WIDTH HEIGHT x,y=register...: register 0 but there, REF's palette
    ref, out, width, height = args[0], args[1], int(args[2]), int(args[3])
    args = args[1:]
    im = Image.new("P", (width, height), 0)
    im.putpalette(Image.open(ref).getpalette())
    for (x, y), (v,) in spots(args[3:]):
        im.putpixel((x, y), v)
    im.save(out)
PY
sheet_py() { "$pil" "$output/sheet.py" "$@"; }

fresh_world sheets
cd "$output"
# sheet then import-sheet is the identity, whether the picture stays
# indexed or a writer turns it into colours or an 8-bit BMP.
for set in TERRAIN VILLAGE; do
  twv="sheets/TILES/$set.TWV"
  cp "$twv" "$set.kept"
  run "sheet_$set" -C sheets sheet "$twv" "$set.png"
  sheet_py convert "$set.png" "$set-rgb.png" RGB
  sheet_py convert "$set.png" "$set-rgba.png" RGBA
  sheet_py convert "$set.png" "$set.bmp" P
  for picture in "$set.png" "$set-rgb.png" "$set-rgba.png" "$set.bmp"; do
    run "import_$picture" -C sheets import-sheet "$picture" "$twv"
    expect_status "import_$picture" 0
    cmp -s "$set.kept" "$twv" || fail "$picture imported into $set.TWV changed it"
  done
done
expect_out import_TERRAIN.png "sheets/TILES/TERRAIN.TWV: 75 blocks from TERRAIN.png, 0 of them changed"

# Pillow edits the registers of the indexed picture; ImageMagick draws a
# register's colour into the picture and writes it as RGB.
twv=sheets/TILES/TERRAIN.TWV
sheet_py edit TERRAIN.png edited.png "$twv" expected.twv 0,0=77 119,159=191 100,45=64 100,46=64
run import_edited -C sheets import-sheet edited.png "$twv"
expect_status import_edited 0
expect_out import_edited "$twv: 75 blocks from edited.png, 3 of them changed"
cmp -s expected.twv "$twv" || fail "the pixels Pillow changed are not the set's"
colour=$(pixel TERRAIN.png 24 0)  # block 1's top left
convert TERRAIN.png -fill "rgb($colour)" -draw 'point 5,3' PNG24:magick.png
[[ $(python3 "$output/png.py" kind magick.png) == "8 2 0" ]] || fail "ImageMagick wrote no RGB picture"
cp TERRAIN.kept "$twv"
run import_magick -C sheets import-sheet magick.png "$twv"
expect_status import_magick 0
expect_out import_magick "$twv: 75 blocks from magick.png, 1 of them changed"
register=$(od -An -tu1 -j $((5 + 495 + 15)) -N1 "$twv" | tr -d ' ')
[[ $(od -An -tu1 -j $((5 + 15 + 3 * 24 + 5)) -N1 "$twv" | tr -d ' ') == "$register" ]] ||
  fail "ImageMagick's pixel is not the register of its colour"
cmp -s TERRAIN.kept "$twv" && fail "ImageMagick's pixel changed nothing"

# ImageMagick rewrites an indexed picture with a palette of its own,
# re-ordered and cut to the colours it holds: the values are no registers
# any more, the colours still are, and they are what comes back.
cp TERRAIN.kept "$twv"
convert TERRAIN.png -crop 240x40+0+0 +repage few.png
[[ $(python3 "$output/png.py" kind few.png) == "8 3"* ]] || fail "ImageMagick wrote no indexed picture"
run import_few -C sheets import-sheet few.png "$twv"
expect_status import_few 0
expect_out import_few "$twv: 20 blocks from few.png, 0 of them changed"
cmp -s TERRAIN.kept "$twv" || fail "a re-ordered palette changed the set"

# A sheet with a tile more grows the set; one of fewer rows keeps the rest.
cp TERRAIN.kept "$twv"
sheet_py edit TERRAIN.png grown.png "$twv" /dev/null 220,150=70
run import_grown -C sheets import-sheet grown.png "$twv"
expect_status import_grown 0
expect_out import_grown "$twv: the sheet has 80 tiles; blocks 75 to 79 are new, with empty attributes"
run info_grown -C sheets info "$twv"
expect_out info_grown "$twv: tile set, 80 blocks of 24 x 20 pixels"
# Blocks 75 to 78 are the padding before the tile drawn, block 79.
"$pil" - "$twv" TERRAIN.kept <<'PY' || fail "the grown set is not the old one and the tile drawn"
import sys
new, old = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert new[4] == 80 and new[5:5 + 75 * 495] == old[5:], "the first 75 blocks changed"
added = [new[5 + 495 * n:5 + 495 * (n + 1)] for n in range(75, 80)]
assert all(b == bytes(495) for b in added[:4]), "a padding block is not empty"
assert added[4][15 + 10 * 24 + 4] == 70 and sum(added[4]) == 70, "block 79 is not the pixel drawn"
PY
cp TERRAIN.kept "$twv"
sheet_py convert TERRAIN.png short.png crop:240x140
run import_short -C sheets import-sheet short.png "$twv"
expect_status import_short 0
expect_out import_short "$twv: the sheet has 70 tiles; blocks 70 to 74 are kept as they were"
cmp -s TERRAIN.kept "$twv" || fail "a sheet of the set's first 70 blocks changed it"

# Refusals change nothing.
sheet_py convert TERRAIN.png foreign.png RGB 30,41=1,2,3 200,100=1,2,3
sheet_py convert TERRAIN.png seethrough.png RGBA 7,9=0,0,0,128
sheet_py convert TERRAIN.png grey16.png grey16
sheet_py convert TERRAIN.png notwhole.png crop:230x160
sheet_py convert TERRAIN.png truecolour.bmp RGB
sheet_py blank TERRAIN.png toomany.png 384 320 383,319=5
head -c 100 TERRAIN.png >cut.png
printf 'hello' >notes.txt
while IFS='|' read -r name args message; do
  # shellcheck disable=SC2086
  run "refuse_$name" -C sheets import-sheet $args
  expect_status "refuse_$name" 1
  [[ $err == "$message"* ]] || fail "refuse_$name said '$err', not '$message'"
  cmp -s TERRAIN.kept "$twv" || fail "refuse_$name changed the set"
done <<CASES
foreign|foreign.png $twv|foreign.png: pixel (30, 41) is #010203, which no register shows with sheets/PALETTE/DAYLIGHT.HWV: paint it in one of the palette's colours, or name its palette with --palette
vga|--palette sheets/PALETTE/DAYLIGHT.HWV foreign.png $twv|foreign.png: pixel (30, 41) is #010203, which no register shows with sheets/PALETTE/DAYLIGHT.HWV: paint it in one of the palette's colours, or name its palette with --palette
seethrough|seethrough.png $twv|seethrough.png: pixel (7, 9) is not opaque (alpha 128): make it opaque
grey16|grey16.png $twv|grey16.png: has 16 bits a sample; only 8 or fewer are read
notwhole|notwhole.png $twv|notwhole.png: is 230 x 160 pixels, no whole number of 24 x 20 tiles: crop or pad it to whole tiles
columns|--columns 11 TERRAIN.png $twv|TERRAIN.png: is 10 tiles wide, fewer than the 11 columns asked for: ask for 10 or fewer
toomany|toomany.png $twv|toomany.png: holds 256 tiles, more than the 255 blocks a tile set can have: split the sheet in two tile sets
cut|cut.png $twv|cut.png: is no PNG that can be read (
truecolour|truecolour.bmp $twv|truecolour.bmp: Only 8 bits/pixel supported
text|notes.txt $twv|notes.txt: is neither a PNG nor a BMP picture
nosheet|nowhere.png $twv|nowhere.png: no such file
noset|TERRAIN.png sheets/TILES/NONE.TWV|sheets/TILES/NONE.TWV: no such file
CASES
[[ -z $(find sheets -name '*~new') ]] || fail "a refused import left a half-written file"
# Without HWV.TBL the colours are the VGA ones, which the sheet's are not.
mv sheets/HWV.TBL HWV.TBL.kept
run refuse_vga -C sheets import-sheet TERRAIN-rgb.png "$twv"
expect_status refuse_vga 1
[[ $err == "TERRAIN-rgb.png: pixel (0, 0) is #"*", which no register shows with the VGA colours: paint it in one of the palette's colours, or name its palette with --palette" ]] ||
  fail "an RGB sheet without HWV.TBL said: $err"
mv HWV.TBL.kept sheets/HWV.TBL
cd - >/dev/null

# --- Comparing versions ----------------------------------------------
# diff and textconv take files of the world and any file of the host, as
# git hands them over: a temporary copy under a name of its own.
fresh_world compare
versions="$output/versions"
mkdir -p "$versions"
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/SMALL.MWV" 0,1 6 4 '(0, 6)'
cp "$world/MAPS/SMALL.MWV" "$versions/a1b2c3_SMALL.MWV"
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/SMALL.MWV" 0,1 6 4 \
  '(0, 7) if y == 1 and 1 <= x <= 3 else ((1, 2) if (x, y) == (5, 3) else (0, 6))'
run diff_same -C "$world" diff "$world/MAPS/SMALL.MWV" "$world/maps/small.mwv"
[[ $status == 0 && -z $out && -z $err ]] || fail "diff of a map with itself: status $status, '$out' '$err'"
run diff_map -C "$world" diff --picture "$output/changes.png" "$versions/a1b2c3_SMALL.MWV" "$world/MAPS/SMALL.MWV"
expect_status diff_map 1
[[ $out == $'cells 1-3, 1: TERRAIN block 6 -> 7\ncell 5, 3: TERRAIN block 6 -> VILLAGE block 2' ]] ||
  fail "diff of the map said: '$out'"
expect_indexed "$output/changes.png"
identify -format '%w x %h' "$output/changes.png" | grep -qx "$((2 * 6 * 24 + 8)) x 80" ||
  fail "the changes picture is not the two maps side by side"
# The frames: exactly the changed cells of the new map, on the right.
python3 "$output/png.py" where "$output/changes.png" 255,0,255 | sort >"$output/framed.txt"
python3 - "$((6 * 24 + 8))" >"$output/frames.txt" <<'PY'
import sys
left = int(sys.argv[1])
for cx, cy in [(1, 1), (2, 1), (3, 1), (5, 3)]:
    for y in range(cy * 20, cy * 20 + 20):
        for x in range(left + cx * 24, left + cx * 24 + 24):
            dx, dy = x - left - cx * 24, y - cy * 20
            if min(dx, 23 - dx, dy, 19 - dy) < 2: print(x, y)
PY
sort -o "$output/frames.txt" "$output/frames.txt"
cmp -s "$output/framed.txt" "$output/frames.txt" || fail "the picture frames other pixels than the changed cells'"
run diff_no_world diff "$versions/a1b2c3_SMALL.MWV" "$world/MAPS/SMALL.MWV"
expect_status diff_no_world 1
expect_out diff_no_world "cell 5, 3: set 0 block 6 -> set 1 block 2"

# A tile set, a palette, a table and the configuration, each copied away
# and changed in the world.
cp "$world/TILES/TERRAIN.TWV" "$versions/x_TERRAIN.TWV"
cp "$world/PALETTE/DAYLIGHT.HWV" "$versions/x_DAYLIGHT.HWV"
cp "$world/TWV.TBL" "$versions/x_TWV.TBL"
cp "$world/CONFIG.MED" "$versions/x_CONFIG.MED"
python3 - "$world" <<'PY'
import sys
world = sys.argv[1]
def change(name, edits):
    data = bytearray(open(world + "/" + name, "rb").read())
    for offset, value in edits: data[offset] = value
    open(world + "/" + name, "wb").write(data)
block = 5 + 495 * 2  # block 2
change("TILES/TERRAIN.TWV", [(block + 15 + 3 * 24 + 4, 200), (block + 15 + 6 * 24 + 9, 201), (block + 1, 9)])
change("PALETTE/DAYLIGHT.HWV", [(8 + 3 * 10, 63)])  # register 74's red
change("TWV.TBL", [(6 + 80 + 6, ord("X"))])
change("CONFIG.MED", [(5, ord("Z"))])
PY
while IFS='|' read -r name old new status line; do
  run "diff_$name" -C "$world" diff "$versions/$old" "$world/$new"
  expect_status "diff_$name" "$status"
  [[ $line == - ]] || expect_out "diff_$name" "$line"
done <<'CASES'
tileset|x_TERRAIN.TWV|TILES/TERRAIN.TWV|1|block 2 pixels: 2 changed, within x 4-9, y 3-6
tileset_attribute|x_TERRAIN.TWV|TILES/TERRAIN.TWV|1|block 2 jumpx: 0 -> 9
table|x_TWV.TBL|TWV.TBL|1|entry 1: TILES\VILLAGE.TWV -> TILES\XILLAGE.TWV
configuration|x_CONFIG.MED|CONFIG.MED|1|map file: MAPS\ISLAND.MWV -> MAPS\ZSLAND.MWV
two_kinds|x_TERRAIN.TWV|PALETTE/DAYLIGHT.HWV|2|-
no_such_file|x_NOWHERE.MWV|MAPS/SMALL.MWV|2|-
CASES
grep -q '^register 74: ([0-9]*, [0-9]*, [0-9]*) -> (63, ' <("$program" -C "$world" diff \
  "$versions/x_DAYLIGHT.HWV" "$world/PALETTE/DAYLIGHT.HWV") || fail "diff of the palette names no register 74"
run diff_sheet -C "$world" diff --picture "$output/sheet-changes.png" "$versions/x_TERRAIN.TWV" \
  "$world/TILES/TERRAIN.TWV"
expect_status diff_sheet 1
python3 "$output/png.py" where "$output/sheet-changes.png" 255,0,255 | awk '{print int($1 / 24), int($2 / 20)}' |
  sort -u | grep -qx '2 0' || fail "the sheet frames another block than block 2"
expect_err diff_two_kinds "$world/PALETTE/DAYLIGHT.HWV: is a palette and $versions/x_TERRAIN.TWV a tile set: only two files of one kind are compared"
head -c 40 "$versions/a1b2c3_SMALL.MWV" >"$versions/cut_SMALL.MWV"
run diff_cut -C "$world" diff "$versions/cut_SMALL.MWV" "$world/MAPS/SMALL.MWV"
expect_status diff_cut 2
[[ $err == "$versions/cut_SMALL.MWV: "* ]] || fail "diff of a map cut short said: $err"
run diff_picture_table -C "$world" diff --picture "$output/table.png" "$versions/x_TWV.TBL" "$world/TWV.TBL"
expect_status diff_picture_table 2
cp "$versions/x_TWV.TBL" "$world/TWV.TBL"
cp "$world/MAPS/SMALL.MWV" "$output/small-before.mwv"
run diff_picture_over_input -C "$world" diff --picture "$world/MAPS/SMALL.MWV" "$versions/a1b2c3_SMALL.MWV" \
  "$world/MAPS/SMALL.MWV"
expect_status diff_picture_over_input 2
[[ $err == "$world/MAPS/SMALL.MWV: cannot be written: "* ]] || fail "diff --picture over its input said: $err"
cmp -s "$world/MAPS/SMALL.MWV" "$output/small-before.mwv" || fail "diff --picture wrote over the map it read"
[[ ! -e $output/table.png ]] || fail "diff drew a table"

# textconv: the same text for the same bytes wherever they are, a line
# per map row, and only the changed rows change.
run textconv_world -C "$world" textconv "$world/maps/small.mwv"
expect_status textconv_world 0
[[ $(wc -l <"$output/textconv_world.out") == $((5 + 4)) ]] || fail "textconv of a 6 x 4 map: $out"
expect_out textconv_world "row 1: 0:6 0:7 0:7 0:7 0:6 0:6"
cp "$world/MAPS/SMALL.MWV" "$versions/y_SMALL.MWV"
run textconv_host textconv "$versions/y_SMALL.MWV"
cmp -s "$output/textconv_world.out" "$output/textconv_host.out" || fail "textconv of a copy outside the world differs"
"$program" textconv "$versions/a1b2c3_SMALL.MWV" >"$output/textconv_old.out"
[[ $(diff "$output/textconv_old.out" "$output/textconv_world.out" | grep -c '^>') == 2 ]] ||
  fail "textconv: more lines than the two changed rows differ"
for file in x_TERRAIN.TWV x_DAYLIGHT.HWV x_TWV.TBL x_CONFIG.MED; do
  run textconv_each textconv "$versions/$file"
  expect_status "textconv $file" 0
done
run textconv_cut textconv "$versions/cut_SMALL.MWV"
expect_status textconv_cut 1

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
# It is the map the editor opens at start.
expect_err check_damaged "$world/CONFIG.MED: names MAPS\\ISLAND.MWV, which cannot be read: the editor cannot start; mend the map, or remove CONFIG.MED to choose a map at start"
tail -n 1 "$output/check_damaged.out" | grep -q '^checked 3 tables, 1 map, 2 tile sets, 1 palette: 2 problems, 0 warnings$' ||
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

fresh_world no_cells
# The islet 0 cells wide: render refuses it, and check says so.
python3 - "$world/MAPS/ISLET.MWV" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
data[7] = 0
open(path, "wb").write(data[:20 + data[6]])
PY
run check_no_cells -C "$world" check
run render_no_cells -C "$world" render "$world/MAPS/ISLET.MWV" "$output/no-cells.png"
for name in check_no_cells render_no_cells; do
  expect_status "$name" 1
  expect_err "$name" "$world/MAPS/ISLET.MWV: the map has no cells"
done

fresh_world missing_set
rm "$world/TILES/VILLAGE.TWV"
run check_missing_set -C "$world" check
expect_status check_missing_set 1
expect_err check_missing_set "$world/MAPS/ISLAND.MWV: tile set serial 1 names TILES\\VILLAGE.TWV, which does not exist"
expect_err check_missing_set "$world/TWV.TBL: Warning: entry 1 names TILES\\VILLAGE.TWV, which does not exist"
run export_missing_set -C "$world" export "$world/MAPS/ISLAND.MWV" "$output/missing-set"
expect_status export_missing_set 1
expect_err export_missing_set "$world/MAPS/ISLAND.MWV: tile set serial 1 names TILES\\VILLAGE.TWV, which does not exist"
[[ ! -e $output/missing-set ]] || fail "a map whose tile set is missing was exported"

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
grep -qF '<property name="block" type="int" value="200"/>' "$output/cells-tiled/island-missing-cells.tsx" ||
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

# --- Export names ------------------------------------------------------
# Three tile set files whose names once made two slots write one .tsx:
# TILES\T-2.TWV, TILES\T.TWV and OTHER\T.TWV, in one map.
fresh_world names
mkdir "$world/OTHER"
cp "$world/TILES/TERRAIN.TWV" "$world/TILES/T-2.TWV"
cp "$world/TILES/TERRAIN.TWV" "$world/TILES/T.TWV"
cp "$world/TILES/VILLAGE.TWV" "$world/OTHER/T.TWV"
set_table "$world" 'TILES\T-2.TWV' 'TILES\T.TWV' 'OTHER\T.TWV' 'TILES\B-C.TWV' 'TILES\C.TWV'
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/M.MWV" 0,1,2 12 6 '(x % 3, (5 * x + 7 * y) % 63)'
run export_three -C "$world" export "$world/MAPS/M.MWV" "$output/named"
expect_status export_three 0
tiled_draws "$world" "$world/MAPS/M.MWV" "$output/named" m.tmx "the map of T-2, T and OTHER\T"
[[ $(ls "$output/named" | grep -c '\.tsx$') == 3 ]] || fail "three slots did not get three .tsx: $(ls "$output/named")"
# Two maps A.MWV (set B-C.TWV) and A-B.MWV (set C.TWV) in one folder,
# then A again: it replaces its own files, and none of the other's.
cp "$world/TILES/TERRAIN.TWV" "$world/TILES/B-C.TWV"
cp "$world/TILES/VILLAGE.TWV" "$world/TILES/C.TWV"
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/A.MWV" 3 5 4 '(0, x + 5 * y)'
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/A-B.MWV" 4 5 4 '(0, 2 * x + y)'
for map in A A-B A; do
  before=$(ls "$output/named")
  run "export_$map" -C "$world" export "$world/MAPS/$map.MWV" "$output/named"
  expect_status "export_$map" 0
done
[[ $(ls "$output/named") == "$before" ]] || fail "exporting A again wrote new files: $(ls "$output/named")"
[[ -f $output/named/a-b-c-2.tsx ]] || fail "A-B's tile set took no name of its own: $(ls "$output/named")"
for map in A A-B; do
  tiled_draws "$world" "$world/MAPS/$map.MWV" "$output/named" "${map,,}.tmx" "the map $map beside the other"
done
# Once Tiled has saved the map, it is the designer's: a new export of A
# leaves it as it is and takes another name.
(cd "$output/named" && tiled --export-map tmx a.tmx a.tmx 2>/dev/null) || fail "Tiled could not save a.tmx"
cp "$output/named/a.tmx" "$output/a-designed.tmx"
run export_after_tiled -C "$world" export "$world/MAPS/A.MWV" "$output/named"
expect_status export_after_tiled 0
[[ $out == "$output/named/a-2.tmx" ]] || fail "the export after Tiled's save said: '$out'"
cmp -s "$output/named/a.tmx" "$output/a-designed.tmx" || fail "the export wrote over the map Tiled saved"

# --- Many missing cells ------------------------------------------------
# 8 209 distinct (slot, block) pairs, a prime: the missing cells' sheet
# is 256 tiles wide, and fits.
fresh_world many_missing
make_map "$world/MAPS/ISLET.MWV" "$world/MAPS/HOLES.MWV" 0 100 100 \
  '(1 + (y * 100 + x if y * 100 + x < 8209 else 0) // 256, (y * 100 + x if y * 100 + x < 8209 else 0) % 256)'
run export_holes -C "$world" export "$world/MAPS/HOLES.MWV" "$output/holes"
expect_status export_holes 0
tiled_draws "$world" "$world/MAPS/HOLES.MWV" "$output/holes" holes.tmx "Tiled's picture of 8 209 missing pairs"
same_tile_counts "$output/holes" holes.tmx
identify -format '%w x %h' "$output/holes/holes-missing-cells.png" | grep -qx '6144 x 660' ||
  fail "the missing cells' sheet is not 256 x 33 tiles"

# --- Imports against what changed after the export ----------------------
# cell FILE.MWV X Y [BLOCK]: prints the cell's block, or sets it.
cell() {
  python3 - "$@" <<'PY'
import sys
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = bytearray(open(path, "rb").read())
at = 20 + data[6] + y * data[7] + x
if len(sys.argv) > 4:
    data[at] = int(sys.argv[4])
    open(path, "wb").write(data)
else:
    print(data[at])
PY
}
# tiled_cell FILE.tmx X Y BLOCK: the cell shows that block of the first tile set.
tiled_cell() {
  python3 - "$@" <<'PY'
import re, sys
path, x, y, block = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
text = open(path).read()
width = int(re.search(r'<map [^>]*\swidth="(\d+)"', text).group(1))
first = int(re.search(r'firstgid="(\d+)"', text).group(1))
head, csv, tail = re.match(r'(?s)(.*<data encoding="csv">\n)(.*?)(</data>.*)', text).groups()
gids = csv.replace("\n", "").split(",")
gids[y * width + x] = str(first + block)
rows = [",".join(gids[r:r + width]) for r in range(0, len(gids), width)]
open(path, "w").write(head + ",\n".join(rows) + "\n" + tail)
PY
}
# tile_property FILE.tsx TILE NAME VALUE: sets a tile's property.
tile_property() {
  python3 - "$@" <<'PY'
import re, sys
path, tile, name, value = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
text = open(path).read()
start = text.index('<tile id="%s">' % tile)
end = text.index("</tile>", start)
body = re.sub(r'(name="%s" type="\w+" value=")[^"]*"' % name, r'\g<1>%s"' % value, text[start:end])
open(path, "w").write(text[:start] + body + text[end:])
PY
}
fresh_world three_way
island=$world/MAPS/ISLAND.MWV
run export_before -C "$world" export "$island" "$output/before"
expect_status export_before 0
cp -r "$output/before" "$output/before-base"
cp "$island" "$output/island-as-exported.mwv"
grep -qF 'name="mapweave.exported"' "$output/before/island.tmx" || fail "the export recorded no hash of the map"
grep -qF 'name="mapweave.exported"' "$output/before/island-terrain.tsx" || fail "the export recorded no hash of the tile set"
[[ $(cell "$island" 10 10) == 6 ]] || fail "cell (10, 10) of the sample ISLAND is not block 6"
cell "$island" 10 10 0
cp "$island" "$output/island-edited.mwv"
# An older export does not put back what was changed after it.
run import_older -C "$world" import "$output/before/island.tmx" "$island"
expect_status import_older 1
expect_err import_older "$island: was changed after this export: export it again, or use --merge BASE.MWV, or --force"
cmp -s "$island" "$output/island-edited.mwv" || fail "an older export was written over a later edit"
# Into another file it is no older version of anything.
run import_elsewhere -C "$world" import "$output/before/island.tmx" "$world/MAPS/OTHER.MWV"
expect_status import_elsewhere 0
# --merge keeps both sides' changes, by the export's map or by the map file as it was exported.
tiled_cell "$output/before/island.tmx" 3 4 2
for base in "$output/before-base/island.tmx" "$output/island-as-exported.mwv"; do
  cp "$output/island-edited.mwv" "$island"
  run import_merged -C "$world" import --merge "$base" "$output/before/island.tmx" "$island"
  expect_status import_merged 0
  [[ $(cell "$island" 10 10) == 0 && $(cell "$island" 3 4) == 2 ]] ||
    fail "the merge with $base lost a side: cell (10, 10) is $(cell "$island" 10 10), (3, 4) $(cell "$island" 3 4)"
done
# A cell changed both ways is refused by name; --force takes Tiled's.
cp "$output/island-edited.mwv" "$island"
tiled_cell "$output/before/island.tmx" 10 10 4
run import_both -C "$world" import --merge "$output/before-base/island.tmx" "$output/before/island.tmx" "$island"
expect_status import_both 1
[[ $err == "$island: was changed both after the export and in Tiled: cell 10, 10 (exported "*", now "*", in Tiled "*")"*"--force to take Tiled's" ]] ||
  fail "the conflict was said as: $err"
cmp -s "$island" "$output/island-edited.mwv" || fail "a merge with a conflict wrote the map"
run import_forced -C "$world" import --force "$output/before/island.tmx" "$island"
expect_status import_forced 0
[[ $(cell "$island" 10 10) == 4 ]] || fail "--force did not take Tiled's cell"

# Two maps of one tile set open in Tiled, each from its own export: a
# block written from one is not written back by the other's save.
fresh_world write_back
terrain=$world/TILES/TERRAIN.TWV
for map in island islet; do
  run "export_$map" -C "$world" export "$world/MAPS/${map^^}.MWV" "$output/back-$map"
  expect_status "export_$map" 0
  cp -r "$output/back-$map" "$output/back-$map-base"
done
tile_property "$output/back-islet/islet-terrain.tsx" 3 jumpx 5
run save_islet -C "$world" import --tilesets "$output/back-islet/islet.tmx" "$world/MAPS/ISLET.MWV"
expect_status save_islet 0
expect_out save_islet "$terrain: block 3: jumpx 0 -> 5"
cp "$terrain" "$output/terrain-after-islet.twv"
# ISLAND saved unchanged: without its base the set it holds is older than
# the file and is refused; with it, nothing is written.
run save_island_alone -C "$world" import --tilesets "$output/back-island/island.tmx" "$world/MAPS/ISLAND.MWV"
expect_status save_island_alone 1
expect_err save_island_alone "$terrain: was changed after this export: export the map again, or use --merge with the exported map, or --force"
run save_island -C "$world" import --tilesets --merge "$output/back-island-base/island.tmx" \
  "$output/back-island/island.tmx" "$world/MAPS/ISLAND.MWV"
expect_status save_island 0
[[ -z $out ]] || fail "the unchanged ISLAND wrote blocks: $out"
cmp -s "$terrain" "$output/terrain-after-islet.twv" || fail "saving ISLAND unchanged undid ISLET's block 3"
# A block changed in Tiled and in the file since the export is refused by name.
tile_property "$output/back-island/island-terrain.tsx" 3 jumpx 7
run save_island_both -C "$world" import --tilesets --merge "$output/back-island-base/island.tmx" \
  "$output/back-island/island.tmx" "$world/MAPS/ISLAND.MWV"
expect_status save_island_both 1
[[ $err == "$terrain: was changed both after the export and in Tiled: block 3 jumpx (exported 0, now 5, in Tiled 7)"* ]] ||
  fail "the block changed both ways was said as: $err"
cmp -s "$terrain" "$output/terrain-after-islet.twv" || fail "a block changed both ways was written"

((failures == 0)) || { echo "$failures checks failed; outputs in $output" >&2; exit 1; }
echo "ok: the command line on the sample world and on damaged worlds"
