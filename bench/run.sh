#!/usr/bin/env bash
# Builds the Release benchmarks and prints one table: every benchmark
# beside its floor, then the real window under a virtual X server beside
# a bare SDL2 window (bench/bare_window.c): start-up (from the start of
# the process to its window being mapped, timed by bench/window_timer.c),
# resident memory once the window is up and idle, and the CPU time used
# while idle for 10 s. The editor runs on a fresh sample world; it is
# measured idle in its about box and in the map editor with the pointer
# resting in the middle of the view. Usage: bench/run.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
RUNS=5        # start-ups of each program; the table shows the median
IDLE_SECONDS=10
WAIT_SECONDS=15

for tool in cmake cc pkg-config Xvfb xdotool python3; do
  command -v "$tool" >/dev/null || { echo "run.sh: $tool is not installed" >&2; exit 1; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target mapweave_bench mapweave mkworld >/dev/null
tools="$build/bench-tools"
mkdir -p "$tools"
# shellcheck disable=SC2046
cc -O2 -Wall -Wextra -Werror bench/bare_window.c -o "$tools/bare_window" $(pkg-config --cflags --libs sdl2)
cc -O2 -Wall -Wextra -Werror bench/window_timer.c -o "$tools/window_timer" $(pkg-config --cflags --libs x11)

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
  if [[ -n $program_pid ]]; then kill "$program_pid" 2>/dev/null || true; fi
  if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# A virtual X server as large as the full screen the present is measured
# at; it picks a free display itself.
Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
deadline=$((SECONDS + WAIT_SECONDS))
until [[ -s $work/display ]]; do
  ((SECONDS < deadline)) || { echo "run.sh: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
export DISPLAY=":$(tr -d '[:space:]' <"$work/display")"

# --- benchmarks -----------------------------------------------------------

bench="$build/bench/mapweave_bench"
"$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_format=json >"$work/bench.json" 2>"$work/bench.err"
SDL_VIDEODRIVER=x11 "$bench" --benchmark_filter='BM_Present' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_format=json >"$work/bench_x11.json" 2>>"$work/bench.err"

# --- the windows ------------------------------------------------------------

"$build/tools/mkworld" "$work/world" >/dev/null
ticks_per_second=$(getconf CLK_TCK)
: >"$work/windows"

# Starts a program in a folder and waits for its window: sets
# program_pid and started_ms.
start() {
  local folder=$1 name=$2; shift 2
  local line
  line=$(cd "$folder" && timeout "$WAIT_SECONDS" "$OLDPWD/$tools/window_timer" "$name" "$@" </dev/null 2>>"$work/programs.err") ||
    { echo "run.sh: no window '$name' from $*" >&2; exit 1; }
  read -r program_pid started_ms <<<"$line"
}

stop() {
  kill "$program_pid" 2>/dev/null || true
  while kill -0 "$program_pid" 2>/dev/null; do sleep 0.05; done
  program_pid=""
}

# utime + stime of the process, all its threads, in clock ticks (at 100
# a second one tick over 10 s is 0.1 %).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$program_pid/stat"; }

# Records "what<TAB>program<TAB>value" lines for the table.
record() { printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$work/windows"; }

idle_cpu() {
  local what=$1 who=$2
  local ticks
  ticks=$(cpu_ticks)
  sleep "$IDLE_SECONDS"
  ticks=$(($(cpu_ticks) - ticks))
  record "$what" "$who" "$ticks $ticks_per_second $IDLE_SECONDS"
}

resident_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$program_pid/status"; }

# The window's id; the search may miss a window mapped a moment ago.
window_of() {
  local id="" deadline=$((SECONDS + WAIT_SECONDS))
  # The editor's title is UTF-8, which xdotool cannot read: it is found by
  # its class, the other windows by their names.
  until id=$( (xdotool search --name "^$1\$" || xdotool search --classname "^${1,,}\$") 2>/dev/null | head -n 1) &&
    [[ -n $id ]]; do
    ((SECONDS < deadline)) || { echo "run.sh: no window '$1' to find" >&2; exit 1; }
    sleep 0.05
  done
  echo "$id"
}

# Puts the pointer on the middle of screen pixel ($2, $3) of window $1
# (960 x 720: 3 x 3.6 window pixels a screen pixel).
point_at_pixel() {
  local X Y WIDTH HEIGHT SCREEN
  eval "$(xdotool getwindowgeometry --shell "$1")"
  xdotool mousemove $((X + (2 * $2 + 1) * WIDTH / 640)) $((Y + (2 * $3 + 1) * HEIGHT / 400))
}

bare_default=(env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION "$PWD/$tools/bare_window")
bare_software=(env SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 "$PWD/$tools/bare_window")
editor=(env -u SDL_RENDER_DRIVER -u SDL_FRAMEBUFFER_ACCELERATION "$PWD/$build/mapweave")

for ((run = 1; run <= RUNS; ++run)); do
  start "$work" "bare window" "${bare_default[@]}"
  record startup bare_default "$started_ms"
  stop
  start "$work" "bare window" "${bare_software[@]}"
  record startup bare_software "$started_ms"
  stop
  start "$work/world" "Mapweave" "${editor[@]}"
  record startup editor "$started_ms"
  stop
done

for who in bare_default bare_software; do
  if [[ $who == bare_default ]]; then start "$work" "bare window" "${bare_default[@]}"; else start "$work" "bare window" "${bare_software[@]}"; fi
  point_at_pixel "$(window_of "bare window")" 120 100
  sleep 1
  record memory "$who" "$(resident_kb)"
  idle_cpu idle "$who"
  stop
done

start "$work/world" "Mapweave" "${editor[@]}"
window=$(window_of Mapweave)
xdotool windowfocus --sync "$window" 2>/dev/null || true
point_at_pixel "$window" 120 100  # the middle of the map view, under the about box
sleep 1
record memory editor "$(resident_kb)"
idle_cpu idle_about editor
xdotool key Return  # closes the about box
sleep 0.5
point_at_pixel "$window" 120 100
sleep 1
idle_cpu idle_map editor
stop

# --- the table --------------------------------------------------------------

python3 - "$work/bench.json" "$work/bench_x11.json" "$work/windows" <<'PY'
import json, os, platform, statistics, subprocess, sys

def medians(path):
    runs = json.load(open(path))
    found = {}
    for b in runs["benchmarks"]:
        if b.get("aggregate_name") == "median":
            found[b["run_name"]] = b
    return runs["context"], found

context, bench = medians(sys.argv[1])
_, bench_x11 = medians(sys.argv[2])

def seconds(b):
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[b["time_unit"]]
    return b["real_time"] * scale

def shown(t):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("µs", 1e-6)):
        if t >= scale:
            return f"{t / scale:.3g} {unit}"
    return f"{t / 1e-9:.3g} ns"

# Each benchmark's floor (the plain operation on the same bytes) and the
# most times the floor it may take, where a target was set.
FLOORS = {
    "bm_editor_refresh": ("bm_rows_of_24", 1.5),
    "bm_map_save": ("bm_synced_write", 2.0),
    "bm_map_load": ("bm_plain_read", 2.0),
    "bm_merge_maps": ("bm_read_three_maps", None),
    "bm_merge_tilesets": ("bm_read_three_tilesets", None),
    "bm_drawbox_full_screen": ("bm_memset_full_screen", None),
    "bm_writebitmap_full_screen": ("bm_memcpy_full_screen", 1.5),
    "BM_Present/960/720/0": ("BM_MemsetPicture/960/720", 4.0),
    "BM_Present/1920/1440/1": ("BM_MemsetPicture/1920/1440", 4.0),
}
floor_names = {f for f, _ in FLOORS.values()}

def cpu_model():
    for line in open("/proc/cpuinfo"):
        if line.startswith("model name"):
            return line.split(":", 1)[1].strip()
    return platform.processor()

def sdl_version():
    try:
        return subprocess.run(["pkg-config", "--modversion", "sdl2"], capture_output=True, text=True).stdout.strip()
    except OSError:
        return "?"

def cpu_quota():
    try:
        quota, period = open("/sys/fs/cgroup/cpu.max").read().split()
        return "" if quota == "max" else f" (a quota of {int(quota) / int(period):g} of them)"
    except (OSError, ValueError):
        return ""

memory_kb = os.sysconf("SC_PAGE_SIZE") * os.sysconf("SC_PHYS_PAGES") // 1024
print(f"Machine: {cpu_model()}, {len(os.sched_getaffinity(0))} CPUs{cpu_quota()}, {memory_kb / 1048576:.1f} GB; "
      f"{platform.system()} {platform.release()}; SDL {sdl_version()}; Xvfb 1920x1440x24, no GPU, no window manager.")
print()
print("| benchmark | time | floor | floor time | ratio | target | met |")
print("|---|---|---|---|---|---|---|")

def row(name, b, floor_name, floor, target, note=""):
    label = f"`{name}`" + (f" ({note})" if note else "")
    if floor is None:
        print(f"| {label} | {shown(seconds(b))} | — | — | — | — | — |")
        return
    ratio = seconds(b) / seconds(floor)
    met = "—" if target is None else ("yes" if ratio <= target else "**no**")
    goal = "—" if target is None else f"≤ {target:g}×"
    print(f"| {label} | {shown(seconds(b))} | `{floor_name}` | {shown(seconds(floor))} | {ratio:.2f}× | {goal} | {met} |")

for name, b in bench.items():
    if name in floor_names:
        continue
    floor_name, target = FLOORS.get(name, (None, None))
    floor = bench.get(floor_name) if floor_name else None
    note = b.get("label", "")
    row(name, b, floor_name, floor, target, note)
for name, b in bench_x11.items():
    floor_name, _ = FLOORS[name]
    row(name, b, floor_name, bench.get(floor_name), None, b.get("label", "") + "; wall time, the X server's copy included")

records = {}
for line in open(sys.argv[3]):
    what, who, value = line.rstrip("\n").split("\t")
    records.setdefault((what, who), []).append(value)

def startup(who):
    return statistics.median(float(v) for v in records[("startup", who)])

def memory(who):
    return int(records[("memory", who)][0]) / 1024

def idle(what, who):
    ticks, per_second, span = map(int, records[(what, who)][0].split())
    return 100.0 * ticks / per_second / span, ticks

print()
print("| window under Xvfb | editor | bare window (software, no GL) | ratio | target | met | bare window (SDL defaults) |")
print("|---|---|---|---|---|---|---|")
e, b, d = startup("editor"), startup("bare_software"), startup("bare_default")
runs = len(records[("startup", "editor")])
print(f"| start-up: start to window mapped (median of {runs}) | {e:.0f} ms | {b:.0f} ms | {e / b:.2f}× | ≤ 1.25× | "
      f"{'yes' if e / b <= 1.25 else '**no**'} | {d:.0f} ms |")
e, b, d = memory("editor"), memory("bare_software"), memory("bare_default")
print(f"| resident memory (VmRSS), up and idle | {e:.1f} MB | {b:.1f} MB | {e / b:.2f}× | ≤ 2× | "
      f"{'yes' if e / b <= 2 else '**no**'} | {d:.1f} MB |")

def idle_cell(what, who):
    share, ticks = idle(what, who)
    return f"{share:.2f} % ({ticks} ticks)"

for what, title in (("idle_about", "about box"), ("idle_map", "map editor, pointer mid-view")):
    by_ticks, _ = idle(what, "editor")
    print(f"| idle CPU over 10 s (utime+stime), {title} | {idle_cell(what, 'editor')} | "
          f"{idle_cell('idle', 'bare_software')} | — | ≤ 0.1 % | {'yes' if by_ticks <= 0.1 else '**no**'} | "
          f"{idle_cell('idle', 'bare_default')} |")
PY

# --- the command line at a studio's scale ---------------------------------------

echo
bash bench/commands.sh "$build"
