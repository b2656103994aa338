#!/usr/bin/env bash
# The Tiled extension in Debian's Tiled, run headless with an extensions
# folder and a cache of the test's own: it is installed by the program,
# Tiled lists its format, saves our export of a map as the map file byte
# for byte, reads a map file so that import gives it back byte for byte,
# refuses what the file cannot hold with our message (the target left as
# it was), writes tile sets only when the map asks for it, and says so
# when the program cannot be found.
# Usage: extension_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=$(realpath "${1:?usage: extension_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}")
mkworld=$(realpath "${2:?}")
output=${3:?}
rm -rf "$output"
mkdir -p "$output"
output=$(realpath "$output")
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$output/runtime"
export XDG_CONFIG_HOME="$output/config" XDG_CACHE_HOME="$output/cache"
mkdir -m 700 -p "$XDG_RUNTIME_DIR"
command -v tiled >/dev/null || { echo "FAIL: tiled is not installed" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
# tiled_run NAME ARGS...: Tiled's status and what it said, in $status and $said.
tiled_run() {
  local name=$1
  shift
  set +e
  timeout 120 tiled "$@" >"$output/$name.out" 2>"$output/$name.err" </dev/null
  status=$?
  set -e
  said=$(cat "$output/$name.out" "$output/$name.err")
}

world="$output/world"
"$mkworld" "$world"
maps="$world/MAPS"
# A map whose two slots name one tile set file (serials 0 and 0): 2 x 1
# cells, one of each slot.
python3 - "$maps/TWICE.MWV" <<'PY'
import struct, sys
header = b"MFF" + bytes([1]) + struct.pack("<H", 0) + bytes([2, 2, 1]) + struct.pack("<4H", 0, 0, 0, 0) + bytes(3)
open(sys.argv[1], "wb").write(header + bytes([0, 0]) + bytes([5, 6]) + bytes([0, 1]))
PY

# --- installed by the program -------------------------------------------------

"$program" tiled-extension --install >"$output/install.out" || fail "tiled-extension --install failed"
link="$XDG_CONFIG_HOME/tiled/extensions/mapweave.js"
[[ -L $link && $(readlink "$link") == "$("$program" tiled-extension)" ]] ||
  fail "the extensions folder has no link to the installed extension"

tiled_run formats --export-formats
grep -qx " mapweave" "$output/formats.out" || fail "tiled --export-formats does not list mapweave: $said"

source_extension="$(dirname "$0")/../../install/tiled/mapweave.js"
cmp -s "$(readlink "$link")" "$source_extension" || fail "the build's extension is not install/tiled/mapweave.js"

# The first map opened, in a cache that is not there yet.
XDG_CACHE_HOME="$output/fresh-cache" tiled_run first-read --export-map tmx "$maps/ISLET.MWV" "$output/first.tmx"
[[ $status == 0 && -s $output/first.tmx ]] || fail "Tiled could not open a map with no cache folder yet: $said"

# The command's own answers: a map in no world; a file of the user's in
# the way, kept without --force and replaced with it.
set +e
"$program" tiled-extension --cache-for "$output/LOST.MWV" >/dev/null 2>"$output/lost.err"
lost=$?
set -e
[[ $lost == 1 ]] && grep -q "it is in no world: open a map of a world folder" "$output/lost.err" ||
  fail "a map in no world: status $lost, $(cat "$output/lost.err")"
other="$output/other-config/tiled/extensions/mapweave.js"
mkdir -p "$(dirname "$other")"
echo "// a script of the user's" >"$other"
set +e
XDG_CONFIG_HOME="$output/other-config" "$program" tiled-extension --install >/dev/null 2>"$output/other.err"
refused=$?
set -e
[[ $refused == 1 && $(cat "$other") == "// a script of the user's" ]] ||
  fail "--install over another file: status $refused, the file $(cat "$other")"
XDG_CONFIG_HOME="$output/other-config" "$program" tiled-extension --install --force >/dev/null ||
  fail "--install --force failed"
[[ -L $other ]] || fail "--install --force did not put the link in place of the other file"

# --- Tiled saves our export as the map file -------------------------------------

# Odd maps: cells naming a slot the map lacks and a block past its set's
# end, every header field set; and the largest map.
python3 - "$maps" "$("$program" -C "$world" info "$world/TILES/TERRAIN.TWV" | sed -n 's/.*tile set, \([0-9]*\) blocks.*/\1/p')" <<'PY'
import struct, sys
maps, terrain = sys.argv[1], int(sys.argv[2])
def mwv(palette, width, height, neighbours, reserved, serials, blocks, sets):
    return (b"MFF" + bytes([1]) + struct.pack("<H", palette) + bytes([len(serials), width, height]) +
            struct.pack("<4H", *neighbours) + bytes(reserved) + bytes(serials) + bytes(blocks) + bytes(sets))
open(maps + "/ODD.MWV", "wb").write(
    mwv(0, 3, 2, (65535, 1, 256, 4660), (0xff, 0x00, 0x7f), [0, 1], [0, 250, 3, 1, 7, 2], [0, 0, 5, 1, 0, 7]))
side = 255
blocks = [(x * 7 + y * 3) % terrain for y in range(side) for x in range(side)]
open(maps + "/LARGE.MWV", "wb").write(mwv(0, side, side, (0, 0, 0, 0), (0, 0, 0), [0, 1], blocks,
                                          [0] * (side * side)))
PY
for map in ISLAND ISLET TWICE ODD LARGE; do
  name=${map,,}
  "$program" -C "$world" export "$maps/$map.MWV" "$output/export-$name" >/dev/null
  tiled_run "save-$name" --export-map mapweave "$output/export-$name/$name.tmx" "$maps/SAVED.MWV"
  [[ $status == 0 ]] || fail "Tiled could not save $name.tmx as a map: $said"
  cmp -s "$maps/SAVED.MWV" "$maps/$map.MWV" || fail "$name.tmx saved by Tiled is not $map.MWV byte for byte"
  rm -f "$maps/SAVED.MWV"

  # --- and reads the map file, which import gives back -------------------------
  tiled_run "read-$name" --export-map tmx "$maps/$map.MWV" "$output/read-$name.tmx"
  [[ $status == 0 ]] || fail "Tiled could not read $map.MWV: $said"
  "$program" -C "$world" import "$output/read-$name.tmx" "$maps/BACK.MWV" || fail "import of read-$name.tmx failed"
  cmp -s "$maps/BACK.MWV" "$maps/$map.MWV" || fail "$map.MWV read by Tiled does not import back byte for byte"
done
[[ -z $(find "$world" -newer "$link" \( -name '*.tmx' -o -name '*.tsx' -o -name '*.png' \)) ]] ||
  fail "the extension wrote Tiled files inside the world folder"

# --- a map made in Tiled from the export's tile sets ------------------------------
# Tile sets of one map's export (with their slots) and of a world's (with
# their files alone, taking slots in the order of their first gids), at
# first gids Tiled chose; no map properties: palette 0, no neighbours.
"$program" export --all "$world" "$output/all" >/dev/null || true
python3 - "$output" <<'PY'
import struct, sys
out = sys.argv[1]
def new_map(folder, sets, name):
    # 3 x 2 cells: (gid offset in the set's range, the set)
    cells = [(sets[0], 0), (sets[1], 2), (sets[0], 5), (sets[1], 0), (sets[0], 7), (sets[0], 1)]
    gids = ",".join(str(first + block) for (_, first), block in cells)
    tilesets = "".join(f' <tileset firstgid="{first}" source="{source}"/>\n' for source, first in sets)
    open(f"{folder}/{name}", "w").write(
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
        'width="3" height="2" tilewidth="24" tileheight="20" infinite="0" nextlayerid="2" nextobjectid="1">\n'
        + tilesets +
        ' <layer id="1" name="painted" width="3" height="2">\n'
        f'  <data encoding="csv">{gids}</data>\n </layer>\n</map>\n')
new_map(out + "/export-island", [("island-terrain.tsx", 7), ("island-village.tsx", 300)], "new.tmx")
new_map(out + "/all", [("terrain.tsx", 1), ("village.tsx", 90)], "new.tmx")
# What the file must hold: slot 0 the terrain set (serial 0), slot 1 the village set (serial 1).
header = b"MFF" + bytes([1]) + struct.pack("<H", 0) + bytes([2, 3, 2]) + struct.pack("<4H", 0, 0, 0, 0) + bytes(3)
open(out + "/new.mwv", "wb").write(header + bytes([0, 1]) + bytes([0, 2, 5, 0, 7, 1]) + bytes([0, 1, 0, 1, 0, 0]))
PY
for made in export-island all; do
  tiled_run "new-$made" --export-map mapweave "$output/$made/new.tmx" "$maps/NEW.MWV"
  [[ $status == 0 ]] || fail "a map made in Tiled from the tile sets of $made could not be saved: $said"
  cmp -s "$maps/NEW.MWV" "$output/new.mwv" || fail "a map made in Tiled from $made's tile sets is not saved as drawn"
  rm -f "$maps/NEW.MWV"
done

# --- what the map file cannot hold: our message, the target as it was ---------

cp "$maps/ISLET.MWV" "$maps/KEPT.MWV"
python3 - "$output/export-island/island.tmx" "$output/export-island/flipped.tmx" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
m = re.search(r'<data encoding="csv">\s*(\d+)', text)
flipped = str(int(m.group(1)) | 0x80000000)
open(sys.argv[2], "w").write(text[:m.start(1)] + flipped + text[m.end(1):])
PY
tiled_run flipped --export-map mapweave "$output/export-island/flipped.tmx" "$maps/KEPT.MWV"
[[ $status != 0 ]] || fail "Tiled saved a map with a flipped tile"
grep -q "Mapweave: $maps/KEPT.MWV is not written: cell (0, 0) shows tile [0-9]* of tile set '.*' flipped or rotated; .*: flip it back in Tiled$" "$output/flipped.err" ||
  fail "a flipped tile is not refused with import's message and its remedy: $said"
# The user's map is named once; the extension's cache files not at all.
! grep -q "saved.tmx\|/mapweave/tiled/\|KEPT.MWV.*KEPT.MWV" "$output/flipped.err" ||
  fail "the refusal shows a cache file or repeats the path: $said"
cmp -s "$maps/KEPT.MWV" "$maps/ISLET.MWV" || fail "a refused save changed the target"

# Saved As a name DOS would cut: refused with the reason, the map's path
# said once, and no file written under the cut name or the long one.
tiled_run long-name --export-map mapweave "$output/export-island/island.tmx" "$maps/LONGERNAME.mwv"
[[ $status != 0 ]] || fail "Tiled saved a map under a name DOS would cut"
grep -qF "Mapweave: $maps/LONGERNAME.mwv is not written: names are up to 8 letters, a dot and 3: give the map a name DOS keeps as it is" \
  "$output/long-name.err" || fail "a name DOS would cut is not refused with the reason: $said"
[[ ! -e $maps/LONGERNA.mwv && ! -e $maps/LONGERNAME.mwv ]] || fail "a map was written under a name DOS would cut"

# A tile set that is none of the world's: a copy of ours without its properties.
folder="$output/export-island"
python3 - "$folder" <<'PY'
import re, sys
folder = sys.argv[1]
tsx = open(folder + "/island-terrain.tsx").read()
open(folder + "/stranger.tsx", "w").write(re.sub(r"\s*<properties>.*?</properties>", "", tsx, count=1, flags=re.S))
tmx = open(folder + "/island.tmx").read()
open(folder + "/stranger.tmx", "w").write(tmx.replace('source="island-terrain.tsx"', 'source="stranger.tsx"'))
PY
tiled_run stranger --export-map mapweave "$folder/stranger.tmx" "$maps/KEPT.MWV"
[[ $status != 0 ]] || fail "Tiled saved a map whose tile set is none of the world's"
grep -q "KEPT.MWV is not written: .*has neither a 'slot' nor a 'file' property" "$output/stranger.err" ||
  fail "an unknown tile set is not refused with import's message: $said"
cmp -s "$maps/KEPT.MWV" "$maps/ISLET.MWV" || fail "a refused save changed the target"

# Objects cannot be carried into the file: the map is not saved while a
# layer holds them, and the layer is named.
python3 - "$folder/island.tmx" "$folder/objects.tmx" <<'PY'
import sys
text = open(sys.argv[1]).read()
layer = ' <objectgroup id="9" name="things">\n  <object id="1" x="10" y="10" width="5" height="5"/>\n </objectgroup>\n'
open(sys.argv[2], "w").write(text.replace("</map>", layer + "</map>"))
PY
tiled_run objects --export-map mapweave "$folder/objects.tmx" "$maps/KEPT.MWV"
[[ $status != 0 ]] || fail "Tiled saved a map with an object layer, which the file cannot hold"
grep -q "KEPT.MWV is not written: layer 'things' holds objects or a picture" "$output/objects.err" ||
  fail "the object layer is not named: $said"
cmp -s "$maps/KEPT.MWV" "$maps/ISLET.MWV" || fail "a refused save changed the target"
# The same layer inside a group of layers is looked for too.
python3 - "$folder/island.tmx" "$folder/grouped.tmx" <<'PY'
import sys
text = open(sys.argv[1]).read()
group = (' <group id="10" name="extras">\n  <objectgroup id="9" name="inner things">\n'
         '   <object id="1" x="10" y="10" width="5" height="5"/>\n  </objectgroup>\n </group>\n')
open(sys.argv[2], "w").write(text.replace("</map>", group + "</map>"))
PY
tiled_run grouped --export-map mapweave "$folder/grouped.tmx" "$maps/KEPT.MWV"
[[ $status != 0 ]] || fail "Tiled saved a map with an object layer inside a group"
grep -q "KEPT.MWV is not written: layer 'inner things' holds objects or a picture" "$output/grouped.err" ||
  fail "the object layer inside a group is not named: $said"
cmp -s "$maps/KEPT.MWV" "$maps/ISLET.MWV" || fail "a refused save changed the target"

# --- block attributes go back only when the map asks -----------------------------

python3 - "$folder" <<'PY'
import re, sys
folder = sys.argv[1]
tsx = open(folder + "/island-terrain.tsx").read()
tile0 = re.search(r'<tile id="0">.*?</tile>', tsx, re.S)
changed = tile0.group(0).replace('name="impassable" type="bool" value="false"', 'name="impassable" type="bool" value="true"')
assert changed != tile0.group(0)
open(folder + "/island-terrain.tsx", "w").write(tsx[:tile0.start()] + changed + tsx[tile0.end():])
tmx = open(folder + "/island.tmx").read()
asked = tmx.replace("<properties>", '<properties>\n  <property name="mapweave.write-tilesets" type="bool" value="true"/>', 1)
open(folder + "/asked.tmx", "w").write(asked)
PY
terrain="$world/TILES/TERRAIN.TWV"
cp "$terrain" "$output/terrain-before.twv"
tiled_run unasked --export-map mapweave "$folder/island.tmx" "$maps/ISLAND.MWV"
[[ $status == 0 ]] || fail "Tiled could not save the map with a changed tile property: $said"
cmp -s "$terrain" "$output/terrain-before.twv" || fail "a save without mapweave.write-tilesets changed a tile set"
tiled_run asked --export-map mapweave "$folder/asked.tmx" "$maps/ISLAND.MWV"
[[ $status == 0 ]] || fail "Tiled could not save the map asking for its tile sets: $said"
cmp -s "$terrain" "$output/terrain-before.twv" && fail "mapweave.write-tilesets did not write the tile set"
"$program" -C "$world" info "$terrain" | grep -q "^impassable: 1 block\|^impassable: [0-9]* blocks" ||
  fail "the written tile set cannot be read"
grep -q "mapweave.write-tilesets' is ignored" "$output/asked.err" && fail "the extension's own map property is called ignored"
grep -q "TERRAIN.TWV: block 0: impassable false -> true" "$output/asked.err" || fail "the written attribute is not said: $(cat "$output/asked.err")"
cp "$output/terrain-before.twv" "$terrain"
sed 's/name="mapweave.write-tilesets" type="bool" value="true"/name="mapweave.write-tilesets" value="true"/' \
  "$folder/asked.tmx" >"$folder/asked-as-text.tmx"
tiled_run asked-as-text --export-map mapweave "$folder/asked-as-text.tmx" "$maps/ISLAND.MWV"
cmp -s "$terrain" "$output/terrain-before.twv" && fail "mapweave.write-tilesets typed as text 'true' did not write the tile set"

# --- a save from Tiled merges with what changed in the world meanwhile ---------
# ISLAND and ISLET opened in Tiled, each read into its cache with the
# export kept as the base; TERRAIN.TWV is a tile set of both.
shared="$output/shared-world"
"$mkworld" "$shared"
for map in ISLAND ISLET; do
  tiled_run "open-$map" --export-map tmx "$shared/MAPS/$map.MWV" "$output/open-$map.tmx"
  [[ $status == 0 ]] || fail "Tiled could not open $map.MWV: $said"
done
cache_of() { "$program" tiled-extension --cache-for "$1" | sed -n 2p; }
island_cache=$(cache_of "$shared/MAPS/ISLAND.MWV")
islet_cache=$(cache_of "$shared/MAPS/ISLET.MWV")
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
# edit FOLDER MAP NEW [x,y=block] [tile=name:value] [asked]: NEW.tmx, a copy
# of the map in Tiled with the edits, beside its tile sets.
edit() {
  python3 - "$@" <<'PY'
import re, sys
folder, name, new = sys.argv[1:4]
text = open(f"{folder}/{name}.tmx").read()
for edit in sys.argv[4:]:
    if edit == "asked":
        text = text.replace("<properties>", '<properties>\n  <property name="mapweave.write-tilesets" type="bool" value="true"/>', 1)
    elif edit.startswith("tile="):
        tile, field = edit[5:].split("=")
        number, value = tile, field.split(":")
        tsx_name = re.search(r'source="([^"]*terrain\.tsx)"', text).group(1)
        tsx = open(f"{folder}/{tsx_name}").read()
        start = tsx.index('<tile id="%s">' % number)
        end = tsx.index("</tile>", start)
        body = re.sub(r'(name="%s" type="\w+" value=")[^"]*"' % value[0], r'\g<1>%s"' % value[1], tsx[start:end])
        open(f"{folder}/{tsx_name}", "w").write(tsx[:start] + body + tsx[end:])
    else:
        at, block = edit.split("=")
        x, y = [int(n) for n in at.split(",")]
        width = int(re.search(r'<map [^>]*\swidth="(\d+)"', text).group(1))
        first = int(re.search(r'firstgid="(\d+)"', text).group(1))
        head, csv, tail = re.match(r'(?s)(.*<data encoding="csv">\n)(.*?)(</data>.*)', text).groups()
        gids = csv.replace("\n", "").split(",")
        gids[y * width + x] = str(first + int(block))
        text = head + ",\n".join(",".join(gids[r:r + width]) for r in range(0, len(gids), width)) + "\n" + tail
open(f"{folder}/{new}.tmx", "w").write(text)
PY
}
# The world changes cell (10, 10) while Tiled changes (3, 4): the save keeps both.
island="$shared/MAPS/ISLAND.MWV"
cell "$island" 10 10 0
edit "$island_cache" island edited 3,4=2
tiled_run save-merged --export-map mapweave "$island_cache/edited.tmx" "$island"
[[ $status == 0 ]] || fail "Tiled could not save a map changed meanwhile in the world: $said"
[[ $(cell "$island" 10 10) == 0 && $(cell "$island" 3 4) == 2 ]] ||
  fail "the save from Tiled lost a side: cell (10, 10) is $(cell "$island" 10 10), (3, 4) $(cell "$island" 3 4)"
# ISLET's block 3 written from Tiled; then ISLAND saved, asking for its
# tile sets too, with its older copy of the set: block 3 stays ISLET's.
terrain="$shared/TILES/TERRAIN.TWV"
edit "$islet_cache" islet asked tile=3=jumpx:5 asked
tiled_run save-islet --export-map mapweave "$islet_cache/asked.tmx" "$shared/MAPS/ISLET.MWV"
[[ $status == 0 ]] || fail "Tiled could not save ISLET with its tile sets: $said"
grep -q "TERRAIN.TWV: block 3: jumpx 0 -> 5" "$output/save-islet.err" || fail "ISLET's block 3 was not written: $said"
cp "$terrain" "$output/terrain-islet.twv"
edit "$island_cache" edited asked asked
tiled_run save-island --export-map mapweave "$island_cache/asked.tmx" "$island"
[[ $status == 0 ]] || fail "Tiled could not save ISLAND with its tile sets: $said"
cmp -s "$terrain" "$output/terrain-islet.twv" || fail "saving ISLAND unchanged undid ISLET's block 3: $said"
# Tile properties edited without the map asking for them: the save says
# which are not written and how to write them.
edit "$island_cache" edited unasked tile=4=jumpx:9
tiled_run save-unasked --export-map mapweave "$island_cache/unasked.tmx" "$island"
[[ $status == 0 ]] || fail "Tiled could not save ISLAND: $said"
grep -q "the tile properties edited in Tiled are not written (.*block 4: jumpx [0-9]* -> 9.*): give the map the property mapweave.write-tilesets (true)" \
  "$output/save-unasked.err" || fail "the unwritten tile properties are not said: $said"
cmp -s "$terrain" "$output/terrain-islet.twv" || fail "a save without mapweave.write-tilesets wrote the tile set"
# The same save refused (the map read-only): the map's path is said once,
# in the refusal, with no word of tile properties left unwritten.
chmod a-w "$island"
tiled_run save-unasked-refused --export-map mapweave "$island_cache/unasked.tmx" "$island"
chmod u+w "$island"
[[ $status != 0 ]] || fail "Tiled saved over a read-only map"
grep -q "is not written: .*cannot be written" "$output/save-unasked-refused.err" ||
  fail "the read-only map is not refused: $said"
[[ $(grep -o "ISLAND.MWV" "$output/save-unasked-refused.err" | wc -l) == 1 ]] ||
  fail "a refused save repeats the map's path: $said"

# --- the program found beside an installed extension, or on PATH --------------

build=$(dirname "$program")
if [[ -f $build/cmake_install.cmake ]]; then
  cmake --install "$build" --prefix "$output/prefix" >/dev/null
  XDG_CONFIG_HOME="$output/installed-config" "$output/prefix/bin/mapweave" tiled-extension --install >/dev/null
  XDG_CONFIG_HOME="$output/installed-config" PATH=/usr/bin:/bin \
    tiled_run installed --export-map tmx "$maps/ISLET.MWV" "$output/installed.tmx"
  [[ $status == 0 ]] || fail "the installed extension does not run the program installed beside it: $said"
fi
copied="$output/copied"
mkdir -p "$copied/tiled/extensions"
cp "$source_extension" "$copied/tiled/extensions/mapweave.js"
mkdir -p "$output/onpath"
ln -sf "$program" "$output/onpath/mapweave"
XDG_CONFIG_HOME="$copied" PATH="$output/onpath:/usr/bin:/bin" \
  tiled_run onpath --export-map tmx "$maps/ISLET.MWV" "$output/onpath.tmx"
[[ $status == 0 ]] || fail "a copy of the extension does not run the program on PATH: $said"

# --- no program to run ---------------------------------------------------------

bare="$output/bare"
mkdir -p "$bare/tiled/extensions"
cp "$source_extension" "$bare/tiled/extensions/mapweave.js"
XDG_CONFIG_HOME="$bare" PATH=/usr/bin:/bin tiled_run none --export-map tmx "$maps/ISLET.MWV" "$output/none.tmx"
[[ $status != 0 ]] || fail "Tiled read a map without the program"
grep -q "the program 'mapweave' cannot be run" "$output/none.err" || fail "a missing program is not said: $said"

if ((failures > 0)); then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "the Tiled extension: all cases passed"
