#!/usr/bin/env bash
# Starts the editor itself on a virtual X display: without the font it
# only prints its message; with the font it brings up its window and
# ends in text mode (given its configuration and tables). Usage: program_test.sh MAPWEAVE MKFONT OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: program_test.sh MAPWEAVE MKFONT OUTPUT_FOLDER}
mkfont=${2:?}
output=${3:?}
rm -rf "$output"
mkdir -p "$output/world"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
run_in_world() {
  (cd "$output/world" && timeout 30 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" </dev/null)
}

said=$(run_in_world) || fail "the program failed without its font (status $?)"
[[ $said == "Unable to load font file" ]] || fail "without the font it said: '$said'"

"$mkfont" "$output/world/basefont.fff"
# A configuration and empty tables, so that start-up has nothing to ask.
head -c 80 /dev/zero >"$output/world/CONFIG.MED"
for table in MWV TWV HWV; do printf 'SFF\002\000\000' >"$output/world/$table.TBL"; done
said=$(run_in_world) || fail "the program failed with its font (status $?)"
[[ -z $said ]] || fail "with the font it said: '$said'"
echo "ok: the program reports a missing font and starts and ends with one"
