#!/usr/bin/env bash
# The recovery copy of the editor in its real window on a virtual X
# display: a block stamped with a right click on the sample world, then
#   kill  once the copy is there (MAPWEAVE_RECOVERY_SECONDS=1), kill -KILL:
#         the copy outlives the editor;
#   stop  at once, kill -TERM: the editor writes the copy itself and ends
#         by SIGTERM, as the shell sees it (status 143; this needs the window
#         to take the signal as a request to stop).
# Either way the copy holds the map with exactly that change and the map
# file is as it was. Usage: recovery_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER kill|stop
set -euo pipefail

program=${1:?usage: recovery_test.sh MAPWEAVE MKWORLD OUTPUT_FOLDER kill|stop}
mkworld=${2:?}
output=${3:?}
mode=${4:?}
source "$(dirname "$0")/journey.sh"
map="$world/MAPS/ISLAND.MWV"
cp "$map" "$output/before.mwv"

# The world's folder of copies, named from its real path: '-' for each
# '/' after the first, %XX for what is not a letter, a digit, '.' or '_'.
key=$(python3 - "$world" <<'PY'
import os, sys
path = os.path.realpath(sys.argv[1])[1:]
key = ""
for c in path.encode():
    ch = chr(c)
    if ch == "/":
        key += "-"
    elif ch.isascii() and (ch.isalnum() or ch == "_" or (ch == "." and key)):
        key += ch
    else:
        key += "%%%02X" % c
print(key or "-")
PY
)
export copy="$XDG_STATE_HOME/mapweave/recovery/$key/MAPS+ISLAND.MWV"

case $mode in
  kill)
    export MAPWEAVE_RECOVERY_SECONDS=1
    run_journey <<'STEPS'
step; xdotool key Return          # the about box
step; at 60 50
step; xdotool click 3             # stamp cell (2, 2)
deadline=$((SECONDS + 10))
until [[ -f $copy ]]; do
  ((SECONDS < deadline)) || { echo "no recovery copy within 10 s" >&2; kill $pid; exit 1; }
  sleep 0.1
done
kill -KILL $pid
wait $pid || true
exit 0
STEPS
    ;;
  stop)
    run_journey <<'STEPS'
step; xdotool key Return          # the about box
step; at 60 50
step; xdotool click 3             # stamp cell (2, 2)
step
[[ ! -f $copy ]] || { echo "the copy was there before the request to stop" >&2; kill $pid; exit 1; }
kill -TERM $pid
status=0
wait $pid || status=$?
echo $status >"$output/status"
exit 0
STEPS
    status=$(cat "$output/status")
    [[ $status == 143 ]] ||
      fail "after SIGTERM the editor ended with status $status, not 143, killed by SIGTERM (does the window take the signal as a request to stop, and end by it after the copies?)"
    ;;
  *) fail "no such mode: $mode" ;;
esac

[[ -f $copy ]] || fail "no recovery copy at $copy"
cmp -s "$map" "$output/before.mwv" || fail "the map file changed"
python3 - "$output/before.mwv" "$copy" <<'PY' || fail "the copy does not hold the map with exactly the change"
import sys
before, copy = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
count, width, height = before[6], before[7], before[8]
cell = 2 * width + 2
expected = bytearray(before)
expected[20 + count + cell] = 0
expected[20 + count + width * height + cell] = 0
sys.exit(0 if bytes(expected) == copy and expected != before else 1)
PY
echo "ok ($mode): the recovery copy holds the stamped map, the map file is as it was"
