#!/usr/bin/env bash
# A world kept in git by two people, with Debian's git: the repository set
# up by git-setup (and set up again, changing nothing, and never over the
# user's own lines), two branches that change different cells of a map,
# different pixels of one block and different registers of a palette
# merged by git with no conflict, each file byte for byte the merge of
# both; the same cell changed on both branches stopping git with ours in
# the file and the cell in its conflict file; the merge command on its
# own; and git diff and git log -p showing a map's rows as text.
# Usage: git_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: git_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
program=$(realpath "$program")
mkworld=$(realpath "$mkworld")
rm -rf "$output"
mkdir -p "$output/home"
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"
# git as a fresh user has it: no settings but the repository's own.
export HOME="$output/home" GIT_CONFIG_NOSYSTEM=1 GIT_CONFIG_GLOBAL="$output/home/gitconfig"
export GIT_AUTHOR_NAME=Tester GIT_AUTHOR_EMAIL=tester@example.org
export GIT_COMMITTER_NAME=Tester GIT_COMMITTER_EMAIL=tester@example.org
touch "$GIT_CONFIG_GLOBAL"
# The output folder may lie in a work tree of its own (the build's):
# git looks for no repository above it.
export GIT_CEILING_DIRECTORIES="$output"
command -v git >/dev/null || { echo "FAIL: git is not installed" >&2; exit 1; }

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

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
# git_quiet NAME ARGS...: git in the repository, its status in $status
# and its output in $output/NAME.git.
git_quiet() {
  local name=$1
  shift
  set +e
  git -C "$repo" "$@" >"$output/$name.git" 2>&1
  status=$?
  set -e
}

# Edits of the world's files in place, field by field as the files hold
# them: "cell MAP X Y SLOT BLOCK", "pixel TILESET BLOCK X Y COLOUR",
# "register PALETTE REGISTER RED GREEN BLUE" (in the palette's run).
cat >"$output/edit.py" <<'PY'
import sys
what, path, args = sys.argv[1], sys.argv[2], [int(a) for a in sys.argv[3:]]
data = bytearray(open(path, "rb").read())
if what == "cell":
    x, y, slot, block = args
    count, width, height = data[6], data[7], data[8]
    cell = y * width + x
    data[20 + count + cell] = block
    data[20 + count + width * height + cell] = slot
elif what == "pixel":
    block, x, y, colour = args
    data[5 + block * 495 + 15 + y * 24 + x] = colour
elif what == "register":
    register, red, green, blue = args
    first, count = data[4] | data[5] << 8, data[6] | data[7] << 8
    assert first <= register < first + count, "register outside the palette's run"
    at = 8 + (register - first) * 3
    data[at:at + 3] = bytes([red, green, blue])
open(path, "wb").write(data)
PY
edit() { python3 "$output/edit.py" "$@"; }
# The cell of a map as "SLOT BLOCK".
cell_of() {
  python3 - "$@" <<'PY'
import sys
path, x, y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
data = open(path, "rb").read()
count, width, height = data[6], data[7], data[8]
cell = y * width + x
print(data[20 + count + width * height + cell], data[20 + count + cell])
PY
}

repo="$output/repo"
world="$repo/world"
map=world/MAPS/ISLAND.MWV
tileset=world/TILES/TERRAIN.TWV
palette=world/PALETTE/DAYLIGHT.HWV
mkdir -p "$repo"
"$mkworld" "$world" >/dev/null || { echo "FAIL: mkworld failed" >&2; exit 1; }
git -C "$repo" init -q --initial-branch=main

# --- git-setup --------------------------------------------------------
run setup_outside git-setup "$output/home"
expect_status setup_outside 1
[[ ! -e "$output/home/.gitattributes" ]] || fail "git-setup outside a repository wrote .gitattributes"

# The user's own lines, one of them for the tables, and a driver an
# earlier setup wrote for the program in another place.
printf '*.png binary\n*.[Tt][Bb][Ll] binary\nCONFIG.MED -diff' >"$world/.gitattributes"
git -C "$repo" config merge.mapweave.name "Our own merge"
git -C "$repo" config merge.mapweave.driver "'/old/place/mapweave' merge %O %A %B -o %A --path %P"
run setup git-setup "$world"
expect_status setup 0
expected_attributes="*.png binary
*.[Tt][Bb][Ll] binary
CONFIG.MED -diff
# The world's files, compared and merged by mapweave (mapweave git-setup)
*.[Mm][Ww][Vv] diff=mapweave merge=mapweave -text
*.[Tt][Ww][Vv] diff=mapweave merge=mapweave -text
*.[Hh][Ww][Vv] diff=mapweave merge=mapweave -text"
[[ $(cat "$world/.gitattributes") == "$expected_attributes" ]] ||
  fail "git-setup made .gitattributes: $(cat "$world/.gitattributes")"
quoted="'$program'"
[[ $(git -C "$repo" config merge.mapweave.driver) == "$quoted merge %O %A %B -o %A --path %P" ]] ||
  fail "the merge driver is $(git -C "$repo" config merge.mapweave.driver)"
[[ $(git -C "$repo" config diff.mapweave.textconv) == "$quoted textconv" ]] ||
  fail "the textconv is $(git -C "$repo" config diff.mapweave.textconv)"
[[ $(git -C "$repo" config merge.mapweave.name) == "Our own merge" ]] || fail "git-setup replaced the driver's own name"
grep -qF "merge.mapweave.name" "$output/setup.err" || fail "git-setup did not say it kept merge.mapweave.name"
grep -qF 'keeps your line "CONFIG.MED -diff"' "$output/setup.err" || fail "git-setup did not say it kept the configuration's line"
grep -qxF '*.conflicts' "$repo/.git/info/exclude" || fail "git-setup left the conflict files to git add"
for file in "$map" "$tileset" "$palette" world/maps/town.mwv world/tiles/Town.Twv; do
  [[ $(git -C "$repo" check-attr merge -- "$file") == "$file: merge: mapweave" ]] ||
    fail "git does not merge $file with mapweave"
done
[[ $(git -C "$repo" check-attr merge -- world/HWV.TBL) == "world/HWV.TBL: merge: unset" ]] ||
  fail "the user's own line for the tables lost its say"

cp "$world/.gitattributes" "$output/attributes.before"
cp "$repo/.git/config" "$output/config.before"
run setup_again git-setup "$world"
expect_status setup_again 0
cmp -s "$world/.gitattributes" "$output/attributes.before" || fail "a second git-setup changed .gitattributes"
cmp -s "$repo/.git/config" "$output/config.before" || fail "a second git-setup changed the repository's settings"
[[ $out == "$world is set up for git already" ]] || fail "a second git-setup said: $out"

# A driver of the user's own for a program of another name stays; a line
# the user took out comes back, under the heading that is there already.
git -C "$repo" config diff.mapweave.textconv "'/opt/mymapweave' textconv"
grep -v '^\*\.\[Mm\]\[Ww\]\[Vv\] ' "$output/attributes.before" >"$world/.gitattributes"
run setup_own git-setup "$world"
expect_status setup_own 0
[[ $(git -C "$repo" config diff.mapweave.textconv) == "'/opt/mymapweave' textconv" ]] ||
  fail "git-setup replaced the user's own textconv: $(git -C "$repo" config diff.mapweave.textconv)"
[[ $(grep -c '^# The world' "$world/.gitattributes") == 1 &&
  $(grep -c '^\*\.\[Mm\]\[Ww\]\[Vv\] diff=mapweave merge=mapweave -text$' "$world/.gitattributes") == 1 ]] ||
  fail "git-setup put back the map line so: $(cat "$world/.gitattributes")"
git -C "$repo" config diff.mapweave.textconv "$quoted textconv"
cp "$output/attributes.before" "$world/.gitattributes"

# The tables are the user's binary files from here on; the rest merges.
git -C "$repo" add -A
git -C "$repo" commit -q -m "The world"

# --- Two people, no conflict ------------------------------------------
mkdir -p "$output/base"
cp "$repo/$map" "$repo/$tileset" "$repo/$palette" "$output/base/"
git -C "$repo" checkout -q -b theirs
edit cell "$repo/$map" 3 2 1 5
edit cell "$repo/$map" 40 60 0 2
edit pixel "$repo/$tileset" 1 0 0 200
edit pixel "$repo/$tileset" 1 5 5 201
edit register "$repo/$palette" 70 1 2 3
git -C "$repo" commit -q -am "Theirs"
git -C "$repo" checkout -q main
edit cell "$repo/$map" 10 7 0 9
edit pixel "$repo/$tileset" 1 23 19 202
edit register "$repo/$palette" 80 4 5 6
git -C "$repo" commit -q -am "Ours"

# The merge expected: both sides' edits on the base.
expected="$output/expected"
mkdir -p "$expected"
cp "$output/base/"* "$expected/"
edit cell "$expected/ISLAND.MWV" 3 2 1 5
edit cell "$expected/ISLAND.MWV" 40 60 0 2
edit cell "$expected/ISLAND.MWV" 10 7 0 9
edit pixel "$expected/TERRAIN.TWV" 1 0 0 200
edit pixel "$expected/TERRAIN.TWV" 1 5 5 201
edit pixel "$expected/TERRAIN.TWV" 1 23 19 202
edit register "$expected/DAYLIGHT.HWV" 70 1 2 3
edit register "$expected/DAYLIGHT.HWV" 80 4 5 6

git_quiet clean merge --no-edit theirs
[[ $status == 0 ]] || fail "git merge of different cells, pixels and registers stopped: $(cat "$output/clean.git")"
for file in "$map" "$tileset" "$palette"; do
  cmp -s "$repo/$file" "$expected/$(basename "$file")" || fail "$file is not the merge of both sides' changes"
  [[ ! -e "$repo/$file.conflicts" ]] || fail "a merge without conflicts left $file.conflicts"
done
[[ -z $(git -C "$repo" status --porcelain) ]] || fail "the merge left the work tree: $(git -C "$repo" status --porcelain)"

# --- The same cell on both sides --------------------------------------
git -C "$repo" checkout -q -b theirs2
edit cell "$repo/$map" 4 4 1 7
edit cell "$repo/$map" 6 6 1 3
git -C "$repo" commit -q -am "Theirs again"
git -C "$repo" checkout -q main
edit cell "$repo/$map" 4 4 0 11
edit cell "$repo/$map" 8 8 0 12
git -C "$repo" commit -q -am "Ours again"
git_quiet conflict merge --no-edit theirs2
[[ $status != 0 ]] || fail "git merged the same cell changed on both sides without a conflict"
grep -qF "cell 4, 4" "$output/conflict.git" || fail "the merge did not name the cell: $(cat "$output/conflict.git")"
[[ $(cell_of "$repo/$map" 4 4) == "0 11" ]] || fail "the conflicting cell holds $(cell_of "$repo/$map" 4 4), not ours"
[[ $(cell_of "$repo/$map" 6 6) == "1 3" ]] || fail "theirs' other cell was not merged"
[[ $(cell_of "$repo/$map" 8 8) == "0 12" ]] || fail "ours' other cell was not kept"
conflicts="$repo/$map.conflicts"
if [[ -f $conflicts ]]; then
  python3 - "$conflicts" "$map" <<'PY' || fail "the conflict file does not name cell 4, 4 of $map alone"
import json, sys
read = json.load(open(sys.argv[1]))
units = [(c["unit"], c["x"], c["y"]) for c in read["conflicts"]]
assert read["file"] == sys.argv[2], read["file"]
assert units == [("cell 4, 4", 4, 4)], units
PY
else
  fail "the merge left no $map.conflicts"
fi
git -C "$repo" ls-files -u -- "$map" | grep -q . || fail "git does not hold $map as unmerged"
git -C "$repo" add -A
[[ -z $(git -C "$repo" ls-files -- "$map.conflicts") ]] || fail "git add -A took the conflict file in"

# While the conflict file is there the world does not check.
run check_unresolved -C "$world" check
expect_status check_unresolved 1
grep -qF "$(basename "$map").conflicts" "$output/check_unresolved.err" ||
  fail "check did not name the conflict file: $(cat "$output/check_unresolved.err")"

# Resolved by keeping ours: the world checks and the merge is committed.
rm -f "$conflicts"
git -C "$repo" add "$map"
git -C "$repo" commit -q --no-edit
run check_resolved -C "$world" check
expect_status check_resolved 0

# --- A map both branches added ----------------------------------------
git -C "$repo" checkout -q -b added_there
cp "$repo/world/MAPS/ISLET.MWV" "$repo/world/MAPS/CAVE.MWV"
cp "$repo/world/MAPS/ISLET.MWV" "$repo/world/MAPS/SAME.MWV"
git -C "$repo" add -A && git -C "$repo" commit -q -m "Their cave"
git -C "$repo" checkout -q main
cp "$repo/world/MAPS/ISLAND.MWV" "$repo/world/MAPS/CAVE.MWV"
cp "$repo/world/MAPS/ISLET.MWV" "$repo/world/MAPS/SAME.MWV"
git -C "$repo" add -A && git -C "$repo" commit -q -m "Our cave"
git_quiet added merge --no-edit added_there
[[ $status != 0 ]] || fail "git merged a map both sides added differently without a conflict"
grep -qF "world/MAPS/CAVE.MWV: added on both sides, differently" "$output/added.git" ||
  fail "the merge did not say the map was added on both sides: $(cat "$output/added.git")"
cmp -s "$repo/world/MAPS/CAVE.MWV" "$repo/world/MAPS/ISLAND.MWV" || fail "the map added on both sides is not ours"
grep -qF '"unit":"the whole file"' "$repo/world/MAPS/CAVE.MWV.conflicts" || fail "no conflict of the whole file"
[[ ! -e "$repo/world/MAPS/SAME.MWV.conflicts" ]] || fail "the same map added on both sides is a conflict"
git -C "$repo" checkout -q --theirs -- world/MAPS/CAVE.MWV
rm -f "$repo/world/MAPS/CAVE.MWV.conflicts"
git -C "$repo" add -A && git -C "$repo" commit -q --no-edit
cmp -s "$repo/world/MAPS/CAVE.MWV" "$repo/world/MAPS/ISLET.MWV" || fail "git checkout --theirs did not take theirs"

# --- The merge command alone ------------------------------------------
lone="$output/lone"
mkdir -p "$lone"
cp "$output/base/ISLAND.MWV" "$lone/base.mwv"
cp "$lone/base.mwv" "$lone/ours.mwv"
cp "$lone/base.mwv" "$lone/theirs.mwv"
edit cell "$lone/ours.mwv" 1 1 0 21
edit cell "$lone/theirs.mwv" 2 1 0 22
cp "$lone/ours.mwv" "$lone/ours.before"
run lone_out merge "$lone/base.mwv" "$lone/ours.mwv" "$lone/theirs.mwv" -o "$lone/merged.mwv"
expect_status lone_out 0
cmp -s "$lone/ours.mwv" "$lone/ours.before" || fail "merge -o changed OURS"
[[ $(cell_of "$lone/merged.mwv" 1 1) == "0 21" && $(cell_of "$lone/merged.mwv" 2 1) == "0 22" ]] ||
  fail "merge -o wrote no merge of both sides"

# Without -o the result goes over OURS; without --path the conflict file
# is named after it.
edit cell "$lone/theirs.mwv" 1 1 0 23
run lone_conflict merge "$lone/base.mwv" "$lone/ours.mwv" "$lone/theirs.mwv"
expect_status lone_conflict 1
[[ $(cell_of "$lone/ours.mwv" 2 1) == "0 22" ]] || fail "merge without -o did not write over OURS"
[[ -f "$lone/ours.mwv.conflicts" ]] || fail "merge without --path left no OURS.conflicts"
grep -qF "cell 1, 1" "$output/lone_conflict.err" || fail "merge did not list the conflict on stderr: $err"
# With -o and no --path the conflict file is named after OUT, not OURS.
rm -f "$lone/ours.mwv.conflicts"
cp "$lone/ours.before" "$lone/ours.mwv"
run lone_out_conflict merge "$lone/base.mwv" "$lone/ours.mwv" "$lone/theirs.mwv" -o "$lone/out.mwv"
expect_status lone_out_conflict 1
[[ -f "$lone/out.mwv.conflicts" && ! -e "$lone/ours.mwv.conflicts" ]] ||
  fail "merge -o without --path did not name the conflict file after OUT"

# Refused, writing nothing: three files of different kinds, a file of no
# kind, a configuration under a name that does not say so.
cp "$output/base/TERRAIN.TWV" "$lone/set.twv"
cp "$world/CONFIG.MED" "$lone/config.a"
cp "$world/CONFIG.MED" "$lone/config.b"
printf 'plain text' >"$lone/notes.txt"
while IFS='|' read -r name files; do
  cp "$lone/ours.before" "$lone/target"
  rm -f "$lone/target.conflicts"
  # shellcheck disable=SC2086
  run "refused_$name" merge $files -o "$lone/target"
  expect_status "refused_$name" 2
  cmp -s "$lone/target" "$lone/ours.before" || fail "refused_$name: the refused merge wrote OUT"
  [[ ! -e "$lone/target.conflicts" ]] || fail "refused_$name: the refused merge wrote a conflict file"
  [[ -n $err ]] || fail "refused_$name: a refused merge must say why"
done <<CASES
kinds|$lone/base.mwv $lone/ours.mwv $lone/set.twv
no_kind|$lone/base.mwv $lone/notes.txt $lone/theirs.mwv
unnamed_configuration|$lone/config.a $lone/config.a $lone/config.b
missing|$lone/base.mwv $lone/ours.mwv $lone/gone.mwv
CASES
# OUT of another kind than the three is not written over, nor is a file
# of no kind; a map of another name is.
for target in set.twv notes.txt; do
  cp "$lone/$target" "$lone/$target.before"
  run "refused_out_$target" merge "$lone/base.mwv" "$lone/ours.before" "$lone/theirs.mwv" -o "$lone/$target"
  expect_status "refused_out_$target" 2
  cmp -s "$lone/$target" "$lone/$target.before" || fail "the merge of maps wrote over $target"
  [[ ! -e "$lone/$target.conflicts" ]] || fail "the merge refused over $target wrote a conflict file"
done
cp "$lone/ours.before" "$lone/other.mwv"
run out_map merge "$lone/base.mwv" "$lone/ours.before" "$lone/theirs.mwv" -o "$lone/other.mwv"
expect_status out_map 1
# The name in the work tree tells a configuration.
rm -f "$lone/target"
run configuration merge "$lone/config.a" "$lone/config.a" "$lone/config.b" -o "$lone/target" --path CONFIG.MED
expect_status configuration 0
cmp -s "$lone/target" "$world/CONFIG.MED" || fail "the merge of unchanged configurations is not the configuration"

# --- Rows as text -----------------------------------------------------
# A stamp of 3 x 2 cells over the sea of rows 0 and 1.
for y in 0 1; do
  for x in 30 31 32; do edit cell "$repo/$map" "$x" "$y" 1 4; done
done
git -C "$repo" commit -q -am "A stamp"
rows_changed() { grep -E '^[-+]row ' "$1" | cut -d: -f1 | tr '\n' ' '; }
git_quiet diff diff HEAD~1 HEAD -- "$map"
[[ $(rows_changed "$output/diff.git") == "-row 0 -row 1 +row 0 +row 1 " ]] ||
  fail "git diff does not show rows 0 and 1 of $map changed: $(head -c 600 "$output/diff.git")"
git_quiet log log -p -1 -- "$map"
[[ $(rows_changed "$output/log.git") == "-row 0 -row 1 +row 0 +row 1 " ]] ||
  fail "git log -p does not show rows 0 and 1 of $map changed: $(head -c 600 "$output/log.git")"
git -C "$repo" show "HEAD~1:$map" >"$output/unstamped.mwv"
run stamp_listed diff "$output/unstamped.mwv" "$repo/$map"
expect_status stamp_listed 1
grep -qF "cells 30-32, 0-1" "$output/stamp_listed.out" || fail "mapweave diff does not list the stamp: $out"

if [[ $failures -gt 0 ]]; then
  echo "$failures failures" >&2
  exit 1
fi
echo "git: every case passed"
