#!/usr/bin/env bash
# Drives the window probe on a virtual X display: checks the window's
# size, the picture on it (colours, 4:3 stretch, hard pixel edges, the
# pointer), the mouse, its wheel and the pointer leaving the window as the
# program reads them and the keyboard's BIOS codes; then, in a second run,
# the title the program sets, an alarm while it waits for a key and the
# stop signals. Usage: window_test.sh PROBE [OUTPUT_FOLDER]
set -euo pipefail

probe=${1:?usage: window_test.sh PROBE [OUTPUT_FOLDER]}
output=${2:-$(mktemp -d)}
mkdir -p "$output"
log="$output/probe.out"
errors="$output/probe.err"
shot="$output/window.png"  # each check of the picture names its own
: >"$log"

# Leaks are looked for, past the system libraries that keep memory until
# the process ends (tests/support/lsan.supp).
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0:suppressions=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/lsan.supp")"
# Every wait gives up after this long; the first one that does fails the
# test, so a broken run ends quickly.
WAIT_SECONDS=8

xvfb_pid=""
probe_pid=""
probe_may_end=0
cleanup() {
  if [[ -n $probe_pid ]] && kill -0 "$probe_pid" 2>/dev/null; then kill "$probe_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}
trap cleanup EXIT

mismatch=""  # what the last look at the picture found, for the failure
fail() {
  echo "FAIL: $*" >&2
  [[ -z $mismatch ]] || echo "$mismatch" >&2
  echo "--- probe output ($log)" >&2
  tail -n 40 "$log" >&2 || true
  echo "--- probe errors" >&2
  tail -n 20 "$errors" >&2 || true
  exit 1
}

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done

# Polls a command until it succeeds or WAIT_SECONDS pass.
wait_until() {
  local what=$1; shift
  local deadline=$((SECONDS + WAIT_SECONDS))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    ((probe_may_end)) || kill -0 "$probe_pid" 2>/dev/null || fail "the probe died waiting for $what"
    sleep 0.05
  done
}

# Xvfb picks a free display itself and names it once it takes clients,
# so runs side by side never share one.
start_display() {
  local named="$output/display"
  : >"$named"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$named" >"$output/xvfb.log" 2>&1 &
  xvfb_pid=$!
  local deadline=$((SECONDS + WAIT_SECONDS))
  until [[ -s $named ]]; do
    kill -0 "$xvfb_pid" 2>/dev/null || fail "Xvfb did not start (see $output/xvfb.log)"
    ((SECONDS < deadline)) || fail "Xvfb did not name its display"
    sleep 0.05
  done
  export DISPLAY=":$(tr -d '[:space:]' <"$named")"
}

# --- output of the probe --------------------------------------------------

has_line() { grep -qxF -- "$1" "$log"; }
lines_after() { tail -n +"$(($1 + 1))" "$log"; }
line_count() { wc -l <"$log"; }

# Waits for these lines to follow, in order, the line numbered $1 (lines
# of other kinds, mouse or key, may come between).
expect_lines_after() {
  local start=$1; shift
  local expected kinds
  expected=$(printf '%s\n' "$@")
  kinds=$(printf '%s\n' "$@" | cut -d' ' -f1 | sort -u | paste -sd'|')
  sequence_arrived() { [[ $(lines_after "$start" | grep -E "^($kinds) " | head -n $#) == "$expected" ]]; }
  wait_until "'$*'" sequence_arrived "$@"
}

# --- window geometry ------------------------------------------------------

window_id=""
win_x=0 win_y=0 win_w=0 win_h=0
read_geometry() {
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool getwindowgeometry --shell "$window_id")"
  win_x=$X win_y=$Y win_w=$WIDTH win_h=$HEIGHT
}

# The 4:3 picture within the window, as the machine lays it out.
pic_x=0 pic_y=0 pic_w=0 pic_h=0
picture_area() {
  if ((win_w * 3 <= win_h * 4)); then
    pic_w=$win_w pic_h=$((win_w * 3 / 4))
  else
    pic_w=$((win_h * 4 / 3)) pic_h=$win_h
  fi
  pic_x=$(((win_w - pic_w) / 2)) pic_y=$(((win_h - pic_h) / 2))
}

# Root-window point at the middle of screen pixel ($1, $2).
root_x() { echo $((win_x + pic_x + (2 * $1 + 1) * pic_w / 640)); }
root_y() { echo $((win_y + pic_y + (2 * $1 + 1) * pic_h / 400)); }

move_to_pixel() { xdotool mousemove "$(root_x "$1")" "$(root_y "$2")"; }

# --- the picture ----------------------------------------------------------

screenshot() { import -window root "$shot" 2>/dev/null; }

# Colour (RRGGBB) of each root point "x,y" given.
colours_at() {
  local format="" point
  for point in "$@"; do format+="%[hex:p{$point}] "; done
  convert "$shot" -format "$format" info:
}

# Takes screenshots until every "x,y=RRGGBB" check holds.
picture_shows() {
  local points=() wanted=() check
  for check in "$@"; do points+=("${check%%=*}"); wanted+=("${check##*=}"); done
  screenshot || return 1
  local got
  got=$(colours_at "${points[@]}")
  [[ $got == "${wanted[*]} " ]] && mismatch="" && return 0
  mismatch="at:     ${points[*]}"$'\n'"wanted: ${wanted[*]}"$'\n'"got:    $got ($shot)"
  return 1
}

expect_picture() {
  local what=$1; shift
  wait_until "$what" picture_shows "$@"
}

# The root point "x,y" at the middle of screen pixel ($1, $2).
at() { echo "$(root_x "$1"),$(root_y "$2")"; }

# --- the run --------------------------------------------------------------

start_display
"$probe" </dev/null >"$log" 2>"$errors" &
probe_pid=$!

find_window() { window_id=$(xdotool search --name '^Mapweave$' 2>/dev/null | head -n 1) && [[ -n $window_id ]]; }
wait_until "the window" find_window
wait_until "the probe to start" has_line ready
read_geometry
[[ "${win_w}x$win_h" == 960x720 ]] || fail "window is ${win_w}x$win_h, expected 960x720 on a 1280x1024 desktop"
picture_area
xdotool windowfocus --sync "$window_id" 2>/dev/null || true

# Mouse: a known pixel, both buttons, the wheel up and down, then out of
# the window across its right edge and across its bottom left corner,
# which read as the edge pixels while the pointer counts as outside.
n=$(line_count); move_to_pixel 100 150
expect_lines_after "$n" "mouse 100 150 0"
n=$(line_count); xdotool click 1
expect_lines_after "$n" "mouse 100 150 1" "mouse 100 150 0"
n=$(line_count); xdotool click 3
expect_lines_after "$n" "mouse 100 150 2" "mouse 100 150 0"
n=$(line_count); xdotool click 4
expect_lines_after "$n" "wheel -1"
n=$(line_count); xdotool click 5
expect_lines_after "$n" "wheel 1"
n=$(line_count); xdotool mousemove $((win_x + win_w + 50)) "$(root_y 83)"
expect_lines_after "$n" "mouse 319 83 0"
expect_lines_after "$n" "inside 0"
n=$(line_count); move_to_pixel 10 190
expect_lines_after "$n" "mouse 10 190 0"
expect_lines_after "$n" "inside 1"
n=$(line_count); xdotool mousemove $((win_x - 30)) $((win_y + win_h + 30))
expect_lines_after "$n" "mouse 0 199 0"
expect_lines_after "$n" "inside 0"

# The picture: quadrant colours, the white block 24 x 20 pixels drawn as a
# square (72 x 72 window pixels at 960 x 720), hard edges between pixels
# and the pointer (black tip, white body) over the green quadrant.
n=$(line_count); move_to_pixel 240 50
expect_lines_after "$n" "mouse 240 50 0"
left_edge_of() { echo $((win_x + pic_x + $1 * pic_w / 320)); }
block_left=$(left_edge_of 40) block_right=$(($(left_edge_of 64) - 1))
block_top=$((win_y + pic_y + 40 * pic_h / 200)) block_bottom=$((win_y + pic_y + 60 * pic_h / 200 - 1))
split_x=$(left_edge_of 160) split_y=$((win_y + pic_y + 100 * pic_h / 200))
pointer_x=$(left_edge_of 240) pointer_y=$((win_y + pic_y + 50 * pic_h / 200))
shot="$output/window.png"
expect_picture "the test card on the window" \
  "$(at 80 50)=AA0000" "$(at 240 20)=00AA00" "$(at 80 150)=0000AA" "$(at 240 150)=FFFF55" \
  "$block_left,$block_top=FFFFFF" "$block_right,$block_bottom=FFFFFF" \
  "$((block_left - 1)),$block_top=AA0000" "$((block_right + 1)),$block_bottom=AA0000" \
  "$block_left,$((block_top - 1))=AA0000" "$block_right,$((block_bottom + 1))=AA0000" \
  "$((split_x - 1)),$((split_y - 1))=AA0000" "$split_x,$((split_y - 1))=00AA00" \
  "$((split_x - 1)),$split_y=0000AA" "$split_x,$split_y=FFFF55" \
  "$pointer_x,$pointer_y=000000" "$(at 242 54)=FFFFFF" "$(at 248 52)=00AA00"
echo "picture checked: window ${win_w}x$win_h at $win_x,$win_y ($shot)"

# Keys: each xdotool key and the bytes the program reads for it.
move_to_pixel 160 100
keys=(
  "a|97" "shift+a|65" "Return|13" "KP_Enter|13" "BackSpace|8" "Tab|9" "shift+Tab|0 15"
  "ctrl+c|3" "alt+x|0 45" "Up|0 72" "Down|0 80" "Left|0 75" "Right|0 77"
  "ctrl+Up|0 141" "ctrl+Down|0 145" "ctrl+Left|0 115" "ctrl+Right|0 116"
  "Home|0 71" "End|0 79" "Prior|0 73" "Next|0 81" "Insert|0 82" "Delete|0 83"
  "ctrl+Home|0 119" "ctrl+End|0 117" "ctrl+Prior|0 132" "ctrl+Next|0 118"
  "F1|0 59" "F10|0 68" "shift+F1|0 84" "ctrl+F1|0 94" "alt+F1|0 104"
  "KP_Add|43" "KP_Subtract|45" "ctrl+KP_Add|0 144" "ctrl+KP_Subtract|0 142"
  "plus|43" "space|32" "asciitilde|126"
)
for entry in "${keys[@]}"; do
  keys_pressed=${entry%%|*}
  expected=()
  for code in ${entry##*|}; do expected+=("key $code"); done
  n=$(line_count); xdotool key "$keys_pressed"
  expect_lines_after "$n" "${expected[@]}"
done
echo "keys checked: ${#keys[@]}"

# A wide window: the picture stays 4:3, centred between black bars, and
# the pointer over a bar reads as the nearest edge column.
xdotool windowsize "$window_id" 1200 600
wide() { read_geometry; [[ "${win_w}x$win_h" == 1200x600 ]]; }
wait_until "the window to take 1200 x 600" wide
picture_area
shot="$output/wide.png"
expect_picture "the picture between bars in a wide window" \
  "$((win_x + pic_x - 1)),$(root_y 50)=000000" "$((win_x + pic_x)),$(root_y 50)=AA0000" \
  "$((win_x + pic_x + pic_w - 1)),$(root_y 150)=FFFF55" "$((win_x + pic_x + pic_w)),$(root_y 150)=000000" \
  "$(at 80 150)=0000AA" "$(at 240 20)=00AA00"
n=$(line_count); xdotool mousemove $((win_x + pic_x / 2)) "$(root_y 120)"
expect_lines_after "$n" "mouse 0 120 0"
n=$(line_count); xdotool mousemove $((win_x + pic_x + pic_w + pic_x / 2)) "$(root_y 30)"
expect_lines_after "$n" "mouse 319 30 0"
echo "letterboxing checked: window ${win_w}x$win_h, picture ${pic_w}x$pic_h at $pic_x,$pic_y ($shot)"

# The program sets the pointer: the host pointer goes to the middle of
# that pixel, and its moving there leaves the program's position alone.
# The move is seen before the key, or its line could come after the count
# taken for the key and be read as the pointer moving on its own.
n=$(line_count); xdotool mousemove "$(root_x 250)" "$(root_y 150)"
expect_lines_after "$n" "mouse 250 150 0"
n=$(line_count); xdotool key w
expect_lines_after "$n" "mouse 50 60 0"
host_at_pixel() {
  local X Y SCREEN WINDOW
  eval "$(xdotool getmouselocation --shell)"
  [[ "$X,$Y" == "$(at 50 60)" ]]
}
wait_until "the host pointer at pixel 50, 60 ($(at 50 60))" host_at_pixel
n=$(line_count); xdotool key p
expect_lines_after "$n" "key 112" "position 101 60"
lines_after "$n" | grep -q '^mouse' && fail "the pointer moved after the program set it"

# Alt+Enter switches full screen and is no key: the next key read is b.
# (Without a window manager the switch itself cannot be seen here.)
move_to_pixel 160 100
n=$(line_count); xdotool key alt+Return; xdotool key b
expect_lines_after "$n" "key 98"
n=$(line_count); xdotool key alt+KP_Enter; xdotool key c
expect_lines_after "$n" "key 99"

n=$(line_count); xdotool key q
expect_lines_after "$n" "key 113"
probe_ended() { ! kill -0 "$probe_pid" 2>/dev/null; }
probe_may_end=1
wait_until "the probe to end" probe_ended
status=0
wait "$probe_pid" || status=$?
probe_pid=""
((status == 0)) || fail "the probe ended with status $status"
has_line done || fail "the probe did not finish in text mode"
echo "window, picture, mouse and keyboard checked"

# --- title, alarm and stop signals ----------------------------------------

# The probe sets its title before the window opens and an alarm 300 ms
# ahead, and waits for a key that is never sent. The pointer rests in the
# middle of the desktop, where the window opens, so the wait has no
# timeout of its own (see idle_wait_ms).
log="$output/timers.out"
errors="$output/timers.err"
: >"$log"
rm -f "$output/go" "$output/stopped"
xdotool mousemove 640 512
probe_may_end=0
"$probe" timers "$output" </dev/null >"$log" 2>"$errors" &
probe_pid=$!

# The window manager's name of the window (_NET_WM_NAME, UTF-8), as xprop
# prints it: _NET_WM_NAME = "<name>".
wm_name() { LC_ALL=C.UTF-8 xprop -id "$window_id" -notype _NET_WM_NAME 2>/dev/null; }
window_named() {
  window_id=$(xdotool search --pid "$probe_pid" 2>/dev/null | head -n 1) && [[ -n $window_id ]] &&
    [[ $(wm_name) == "_NET_WM_NAME = \"$1\"" ]]
}
wait_until "the window under the program's title" window_named 'Mapweave — PROBE.MWV *'

alarm_reported() { grep -q '^alarm ' "$log"; }
wait_until "the alarm" alarm_reported
alarm=$(grep '^alarm ' "$log")
[[ $alarm =~ ^alarm\ after\ ([0-9]+)\ ms\ while\ waiting\ for\ a\ key$ ]] || fail "the probe said '$alarm'"
((BASH_REMATCH[1] >= 300)) || fail "the alarm set 300 ms ahead came early, after ${BASH_REMATCH[1]} ms"

# The first SIGTERM runs the stop handler, which renames the window and
# waits for go; the second is taken by the watch (no longer pending) and
# the probe lives on to end with status 0.
kill -TERM "$probe_pid"
wait_until "the stop handler" has_line stopping
wait_until "the window renamed by the stop handler" window_named 'Mapweave — stopping'
term_pending() {
  local pending
  pending=$(awk '/^ShdPnd:/ { print $2 }' "/proc/$probe_pid/status")
  ((0x$pending & (1 << (15 - 1))))
}
kill -TERM "$probe_pid"
second_taken() { ! term_pending; }
wait_until "the watch to take the second SIGTERM" second_taken
: >"$output/go"
probe_may_end=1
wait_until "the probe to end" probe_ended
status=0
wait "$probe_pid" || status=$?
probe_pid=""
((status == 0)) || fail "the probe ended with status $status after two SIGTERMs"
[[ -f $output/stopped ]] || fail "the stop handler wrote no marker"
has_line stopped || fail "the stop handler did not finish"
grep -q '^key ' "$log" && fail "the probe read a key"
echo "title, alarm and stop signals checked"
echo "PASS: window, picture, mouse, keyboard, title, alarm and stop signals"
