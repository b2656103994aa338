#!/usr/bin/env bash
# Starts the editor itself on a virtual X display in a folder without its
# font, from a copy of the program that has no font beside it either:
# without its window module it says that it cannot load it and ends with
# status 2; with the module it only prints the font's message and ends with
# status 1 before any window opens. (editor_test.sh runs it on a whole
# world.) Usage: program_test.sh MAPWEAVE WINDOW_MODULE OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: program_test.sh MAPWEAVE WINDOW_MODULE OUTPUT_FOLDER}
module=${2:?}
output=${3:?}
rm -rf "$output"
mkdir -p "$output/world" "$output/bin"
# A copy of its own, so that neither an installed font nor the build
# folder's is found beside it.
cp "$program" "$output/bin/mapweave"
program=$output/bin/mapweave
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

command -v xvfb-run >/dev/null || fail "xvfb-run is not installed"
run_in_world() {
  (cd "$output/world" && timeout 30 xvfb-run -a -s "-screen 0 1280x1024x24" "$program" </dev/null)
}

status=0
said=$(run_in_world 2>&1) || status=$?
((status == 2)) || fail "without its window module the program ended with status $status"
expected="mapweave: cannot load the window: $output/lib/mapweave/modules/window.so: cannot open shared object file: No such file or directory"
[[ $said == "$expected" ]] || fail "without its window module it said: '$said'"
[[ -z $(ls -A "$output/world") ]] || fail "without its window module it left files in the world folder"

mkdir -p "$output/lib/mapweave/modules"
cp "$module" "$output/lib/mapweave/modules/window.so"
status=0
said=$(run_in_world) || status=$?
((status == 1)) || fail "without its font the program ended with status $status"
[[ $said == "Unable to load font file" ]] || fail "without the font it said: '$said'"
[[ -z $(ls -A "$output/world") ]] || fail "it left files in the world folder"

echo "ok: without its window module or its font the program only says so"
