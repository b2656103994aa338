# What the editor journeys share, sourced with program, mkworld and output
# set: a fresh sample world in $output/world, a state folder of its own in
# $output/state (XDG_STATE_HOME), and run_journey, which starts
# the editor in it on a virtual X display and plays the steps it reads on
# standard input (bash using xdotool, `step` between inputs and `at X Y`,
# which moves the pointer to the middle of screen pixel (X, Y) of the
# 960 x 720 window), then waits for the editor to end.

rm -rf "$output"
mkdir -p "$output"
world="$output/world"
# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"
# Recovery copies go to a state folder of the test's own, not the user's.
export XDG_STATE_HOME="$output/state"

fail() {
  echo "FAIL: $*" >&2
  [[ -f $output/editor.err ]] && tail -n 20 "$output/editor.err" >&2
  exit 1
}
for tool in xvfb-run xdotool python3; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
"$mkworld" "$world" || fail "mkworld failed"

run_journey() {
  {
    cat <<'HEAD'
#!/usr/bin/env bash
set -euo pipefail
cd "$world"
"$program" </dev/null >"$output/editor.out" 2>"$output/editor.err" &
pid=$!
deadline=$((SECONDS + 15))
until window=$(xdotool search --classname '^mapweave$' 2>/dev/null | head -n 1) && [[ -n $window ]]; do
  ((SECONDS < deadline)) || { echo "no window" >&2; kill $pid; exit 1; }
  sleep 0.1
done
xdotool windowfocus --sync "$window" 2>/dev/null || true
eval "$(xdotool getwindowgeometry --shell "$window")"
step() { sleep 0.4; }
at() { xdotool mousemove $((X + 3 * $1 + 1)) $((Y + (36 * $2 + 18) / 10)); }
HEAD
    cat
    cat <<'TAIL'
deadline=$((SECONDS + 15))
while kill -0 $pid 2>/dev/null; do
  ((SECONDS < deadline)) || { echo "the editor did not end" >&2; kill $pid; exit 1; }
  sleep 0.1
done
wait $pid
TAIL
  } >"$output/drive.sh"
  program="$program" world="$world" output="$output" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash "$output/drive.sh" || fail "the editor run failed"
}
