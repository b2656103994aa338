#!/usr/bin/env bash
# import --tilesets replaces the map and its tile sets all or none, also
# when it is killed: runs of it are killed with SIGKILL at random times
# across the length of one run, and after each kill the map is never new
# while a tile set is old; after the next command (which settles what the
# killed run left) the three files are all old or all new and no new file
# or journal is left in the world. Bounded by a count of runs and by time.
# Usage: import_kill_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER
set -euo pipefail

program=$(realpath "${1:?usage: import_kill_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER}")
mkworld=$(realpath "${2:?}")
output=${3:?}
rm -rf "$output"
mkdir -p "$output"
cd "$output"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

"$mkworld" world >/dev/null
"$program" -C world export world/MAPS/ISLAND.MWV tiled >/dev/null
# A change to the map (its neighbour above) and to one block of each set.
python3 - tiled/island.tmx tiled/island-terrain.tsx tiled/island-village.tsx <<'PY'
import re, sys
def edit(path, pattern, repl):
    text = open(path).read()
    changed = re.sub(pattern, repl, text, count=1)
    assert changed != text, path
    open(path, "w").write(changed)
edit(sys.argv[1], r'name="above" type="int" value="0"', 'name="above" type="int" value="7"')
for tsx in sys.argv[2:]:
    edit(tsx, r'name="impassable" type="bool" value="(true|false)"',
         lambda m: 'name="impassable" type="bool" value="%s"' % ("false" if m.group(1) == "true" else "true"))
PY

files=(MAPS/ISLAND.MWV TILES/TERRAIN.TWV TILES/VILLAGE.TWV)
mkdir -p old new
for f in "${files[@]}"; do cp "world/$f" "old/${f//\//_}"; done
restore() {
  for f in "${files[@]}"; do cp "old/${f//\//_}" "world/$f"; done
}
import_args=(-C world import --tilesets tiled/island.tmx world/MAPS/ISLAND.MWV)
start=$(date +%s%N)
"$program" "${import_args[@]}" >/dev/null
took_us=$((($(date +%s%N) - start) / 1000))
for f in "${files[@]}"; do cp "world/$f" "new/${f//\//_}"; done
for f in "${files[@]}"; do
  cmp -s "old/${f//\//_}" "new/${f//\//_}" && fail "the import did not change $f"
done

# "old", "new" or "mixed:" followed by each file's state.
state() {
  local all="" f
  for f in "${files[@]}"; do
    if cmp -s "world/$f" "new/${f//\//_}"; then all+=" new"; elif cmp -s "world/$f" "old/${f//\//_}"; then all+=" old"; else all+=" other"; fi
  done
  case $all in
    " new new new") echo new ;;
    " old old old") echo old ;;
    *) echo "mixed:$all" ;;
  esac
}

runs=0
declare -A seen=()
settled=0
deadline=$((SECONDS + 40))
while ((runs < 300 && SECONDS < deadline)); do
  runs=$((runs + 1))
  restore
  # A delay from none to half again the time of a whole run.
  delay_us=$((RANDOM * RANDOM % (took_us * 3 / 2 + 1)))
  "$program" "${import_args[@]}" >/dev/null 2>&1 &
  victim=$!
  sleep "$(printf '0.%06d' "$delay_us")"
  kill -KILL "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  raw=$(state)
  # The map is the first of the three.
  if [[ $raw == "mixed: new "* && $raw == *old* ]]; then
    fail "run $runs (killed after ${delay_us} µs): the map is new and a tile set old ($raw)"
  fi
  "$program" -C world info world/MAPS/ISLAND.MWV >/dev/null 2>"next.err" || fail "run $runs: the next command failed: $(cat next.err)"
  grep -q "an import stopped" next.err && settled=$((settled + 1))
  after=$(state)
  [[ $after == old || $after == new ]] || fail "run $runs (killed after ${delay_us} µs): after the next command $after"
  seen[$after]=$((${seen[$after]:-0} + 1))
  left=$(find world -name '*~new' -o -name '.mapweave-journal')
  [[ -z $left ]] || fail "run $runs (killed after ${delay_us} µs): left $left"
  rm -f $left
done
echo "$runs runs of ${took_us} µs killed: ${seen[old]:-0} left all old, ${seen[new]:-0} all new, $settled settled by the next command"
((runs >= 50)) || fail "only $runs runs in the time"

if ((failures > 0)); then
  echo "$failures failures" >&2
  exit 1
fi
