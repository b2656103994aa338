#!/usr/bin/env bash
# The command line at a studio's scale, on the largest world the tables
# allow (bench/mkbigworld.cpp: 40 maps of 255 x 255 cells with eight tile
# sets each, 40 tile sets of 255 blocks, 40 palettes), each command timed
# as a whole process (the median of RUNS runs after one not counted) with
# its peak resident memory, beside its floor:
#   `mapweave --version`, the start every command pays, against a process
#   that does nothing (bench/nothing.c) built as C and as C++ linked with
#   its runtime, the three taking turns (the median of START_RUNS runs);
#   render of one map (6120 x 5100 pixels) against Tiled's tmxrasterizer
#   drawing our export of it, and against a plain write of the picture's
#   uncompressed pixels, synced as the command's output is
#   (bench/plain_io.c);
#   check, render --all and export --all of the world against reading
#   every file of it once.
# Usage: bench/commands.sh [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
RUNS=${RUNS:-5}
START_RUNS=${START_RUNS:-200}

python=python3
[[ -x /usr/bin/python3 ]] && python=/usr/bin/python3  # the system's, with Pillow
for tool in cmake cc tmxrasterizer; do
  command -v "$tool" >/dev/null || { echo "commands.sh: $tool is not installed" >&2; exit 1; }
done

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target mapweave mkbigworld >/dev/null
tools="$build/bench-tools"
mkdir -p "$tools"
cc -O2 -Wall -Wextra -Werror bench/plain_io.c -o "$tools/plain_io"
cc -O2 -Wall -Wextra -Werror bench/nothing.c -o "$tools/nothing"
c++ -O2 -Wall -Wextra -Werror -x c++ bench/nothing.c -x none -o "$tools/nothing_cxx" \
  -Wl,--no-as-needed -lstdc++ -Wl,--as-needed

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/mkbigworld" "$work/world"
"$build/mapweave" -C "$work/world" export "$work/world/MAPS/B00.MWV" "$work/tiled" >/dev/null

QT_QPA_PLATFORM=offscreen "$python" - "$PWD/$build/mapweave" "$PWD/$tools" "$work" "$RUNS" "$START_RUNS" <<'PY'
import os, statistics, subprocess, sys, time

mapweave, tools, work, runs, start_runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
plain_io = os.path.join(tools, "plain_io")
world = os.path.join(work, "world")
files = sorted(os.path.join(root, name) for root, _, names in os.walk(world) for name in names)

def timed(command, cwd):
    """Median wall seconds and the largest peak resident memory (MiB)."""
    walls, peaks = [], []
    for n in range(runs + 1):
        start = time.perf_counter()
        child = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"commands.sh: {' '.join(command)} failed")
        if n > 0:
            walls.append(wall)
            peaks.append(usage.ru_maxrss / 1024)
    return statistics.median(walls), max(peaks)

def started(commands):
    """Median wall seconds of each command, run in turns so that a busy
    machine weighs on them alike."""
    walls = [[] for _ in commands]
    for n in range(start_runs + 1):
        for k, command in enumerate(commands):
            start = time.perf_counter()
            child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            _, status, usage = os.wait4(child.pid, 0)
            wall = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"commands.sh: {' '.join(command)} failed")
            if n > 0:
                walls[k].append((wall, usage.ru_maxrss / 1024))
    return [(statistics.median(w for w, _ in runs_of), max(p for _, p in runs_of)) for runs_of in walls]

def shown(t):
    if t < 0.01:
        return f"{t * 1000:.2f} ms"
    return f"{t * 1000:.0f} ms" if t < 10 else f"{t:.1f} s"

version, nothing, nothing_cxx = started([[mapweave, "--version"], [os.path.join(tools, "nothing")],
                                         [os.path.join(tools, "nothing_cxx")]])
picture = os.path.join(work, "b00.png")
width, height = 255 * 24, 255 * 20
render = timed([mapweave, "render", "MAPS/B00.MWV", picture], world)
tiled = timed(["tmxrasterizer", "--no-smoothing", "b00.tmx", os.path.join(work, "b00-tiled.png")],
              os.path.join(work, "tiled"))
write = timed([plain_io, "write", os.path.join(work, "plain"), str(width * height)], work)
read = timed([plain_io, "read"] + files, work)
check = timed([mapweave, "check", "."], world)
render_all = timed([mapweave, "render", "--all", ".", os.path.join(work, "pictures")], world)
export_all = timed([mapweave, "export", "--all", ".", os.path.join(work, "export")], world)

# The previous writer's setting for the same picture: zlib level 6, no
# row filters.
size = os.path.getsize(picture)
try:
    from PIL import Image
    Image.open(picture).save(os.path.join(work, "level6.png"), compress_level=6)
    previous = os.path.getsize(os.path.join(work, "level6.png"))
except ImportError:
    previous = None
indexed_mib = width * height / 1048576

cores = len(os.sched_getaffinity(0))
print(f"{len(files)} files, {sum(os.path.getsize(f) for f in files) / 1048576:.1f} MiB; {cores} CPUs; "
      f"median of {runs} runs each, of {start_runs} for the starts")
print()
print("| command | time | peak memory | yardstick | its time | ratio | target | met |")
print("|---|---|---|---|---|---|---|---|")

def row(what, mine, yard_name, yard, target, faster=False):
    ratio = yard[0] / mine[0] if faster else mine[0] / yard[0]
    goal = f"≥ {target:g}× faster" if faster else (f"≤ {target:g}×" if target else "—")
    met = "—" if not target else ("yes" if (ratio >= target if faster else ratio <= target) else "**no**")
    shown_ratio = f"{ratio:.1f}× faster" if faster else f"{ratio:.2f}×"
    print(f"| {what} | {shown(mine[0])} | {mine[1]:.1f} MiB | {yard_name} | {shown(yard[0])} | {shown_ratio} | {goal} | {met} |")

row("`--version`", version, "a C program that does nothing", nothing, 1.5)
row("`--version`", version, "the same built as C++ with its runtime", nothing_cxx, None)
row("`render` 255 × 255 map", render, "tmxrasterizer of its export", tiled, 5, faster=True)
row("`render` 255 × 255 map", render, "plain write of the 6120 × 5100 pixels, synced", write, 3)
row("`check` of the world", check, "reading every file once", read, 2)
row("`render --all` (40 maps)", render_all, "reading every file once", read, None)
row("`export --all` (40 maps)", export_all, "reading every file once", read, None)
print()
limit = indexed_mib * 1.2
print(f"`render`'s peak memory {render[1]:.1f} MiB: the picture's indexed size is {indexed_mib:.1f} MiB, "
      f"the target at most {limit:.1f} MiB: {'met' if render[1] <= limit else '**not met**'}.")
if previous:
    print(f"Its file: {size / 1048576:.2f} MiB; the same picture at zlib level 6 without row filters (the "
          f"previous writer's setting): {previous / 1048576:.2f} MiB: "
          f"{'no larger' if size <= previous else '**larger**'}.")
PY
