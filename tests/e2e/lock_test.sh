#!/usr/bin/env bash
# Two editors on one world, as real processes in real windows on a
# virtual X display: the first holds the world's lock; a second one asks
# about it and ends at No while the first runs on; the first is then
# killed with SIGKILL, and a third takes the lock it left (the file names
# the third's process). Usage: lock_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=${1:?usage: lock_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}
mkworld=${2:?}
output=${3:?}
source "$(dirname "$0")/journey.sh"
# The locks go to the state folder of the test's own.
unset XDG_RUNTIME_DIR

cat >"$output/drive.sh" <<'DRIVE'
#!/usr/bin/env bash
set -euo pipefail
cd "$world"
lock=$XDG_STATE_HOME/mapweave/locks
pids=()
trap 'for p in "${pids[@]}"; do kill -KILL $p 2>/dev/null || true; done' EXIT
start() {
  "$program" </dev/null >>"$output/editor.out" 2>>"$output/editor.err" &
  started=$!
  pids+=("$started")
  local deadline=$((SECONDS + 15))
  until window=$(xdotool search --pid "$started" --classname '^mapweave$' 2>/dev/null | head -n 1) && [[ -n $window ]]; do
    ((SECONDS < deadline)) || { echo "no window" >&2; exit 1; }
    sleep 0.1
  done
}
# The lock file that names the process, within 15 s.
lock_names() {
  local deadline=$((SECONDS + 15))
  until [[ $(cat "$lock"/*.lock 2>/dev/null) == "$1" ]]; do
    ((SECONDS < deadline)) || { echo "the lock does not name process $1: $(cat "$lock"/*.lock 2>&1)" >&2; exit 1; }
    sleep 0.1
  done
}
ends_within() {
  local deadline=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

start
first=$started
lock_names "$first"
# Out of the way: the first editor's window keeps the keyboard's focus
# where there is no window manager to hand it over.
xdotool windowunmap --sync "$window"

start
second=$started
# No, pressed again until the question has it (the window may take keys
# only a moment after it shows).
for _ in $(seq 15); do
  xdotool windowfocus "$window" 2>/dev/null || true
  xdotool key n
  ends_within "$second" 1 && break
done
kill -0 "$second" 2>/dev/null && { import -window root "$output/second.png" 2>/dev/null; echo "the second editor did not end at No" >&2; exit 1; }
status=0
wait "$second" || status=$?
((status == 0)) || { echo "the second editor ended with status $status" >&2; exit 1; }
kill -0 "$first" || { echo "the first editor ended too" >&2; exit 1; }
lock_names "$first"

kill -KILL "$first"
wait "$first" || true
start
third=$started
lock_names "$third"
DRIVE
program="$program" world="$world" output="$output" \
  timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$output/drive.sh" || fail "the run of two editors failed"
echo "ok: a second editor asks and quits at No; a killed editor's lock is taken by the next"
