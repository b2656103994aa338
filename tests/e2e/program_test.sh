#!/usr/bin/env bash
# Starts the editor itself on a virtual X display in a folder without its
# font: it only prints its message and ends before any window opens.
# (editor_test.sh runs it on a whole world.) Usage: program_test.sh MAPWEAVE OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: program_test.sh MAPWEAVE OUTPUT_FOLDER}
output=${2:?}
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

echo "ok: without its font the program only says so"
