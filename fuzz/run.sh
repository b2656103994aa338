#!/usr/bin/env bash
# Builds the fuzz targets with clang (build/fuzz), writes their seed
# corpora with make_seeds and replays every seed and every regression
# input (fuzz/regressions/<target>/) through its target. With a number of
# seconds, then fuzzes each target for that long, two at a time, in a
# corpus of its own under build/fuzz/corpus. Any crash, leak, timeout or
# sanitizer report fails the run; its input is left in
# build/fuzz/artifacts/<target>/.
#   fuzz/run.sh            replay only
#   fuzz/run.sh 60         replay, then fuzz each target for a minute
#   FUZZ_TARGETS="map bmp" fuzz/run.sh 300
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-0}
targets=${FUZZ_TARGETS:-map tileset palette serial font bmp config sheet conflicts}
jobs=$(nproc 2>/dev/null || echo 2)
build=build/fuzz

CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DMAPWEAVE_FUZZ=ON -DMAPWEAVE_WERROR=ON >/dev/null
cmake --build "$build" -j "$jobs"
rm -rf "$build/seeds"
"$build/fuzz/make_seeds" "$build/seeds"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
options=(-rss_limit_mb=2048 -timeout=10)

for t in $targets; do
  mkdir -p "$build/artifacts/$t"
  dirs=("$build/seeds/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  inputs=$(find "${dirs[@]}" -type f | sort)
  count=$(printf '%s\n' "$inputs" | grep -c .)
  # Each file run once; the target stops at the first that fails.
  printf '%s\n' "$inputs" | xargs "$build/fuzz/${t}_fuzz" "${options[@]}" \
    -artifact_prefix="$build/artifacts/$t/" >"$build/artifacts/$t/replay.log" 2>&1 || {
    cat "$build/artifacts/$t/replay.log"
    echo "fuzz: $t failed on a seed or regression input" >&2
    exit 1
  }
  echo "fuzz: $t replayed $count inputs"
done

[ "$seconds" -gt 0 ] || exit 0

fuzz_one() {
  local t=$1
  mkdir -p "$build/corpus/$t"
  cp -n "$build/seeds/$t"/* "$build/corpus/$t/" 2>/dev/null || true
  local dirs=("$build/corpus/$t")
  [ -d "fuzz/regressions/$t" ] && dirs+=("fuzz/regressions/$t")
  if "$build/fuzz/${t}_fuzz" "${dirs[@]}" "${options[@]}" -max_total_time="$seconds" \
    -artifact_prefix="$build/artifacts/$t/" -print_final_stats=1 >"$build/artifacts/$t/fuzz.log" 2>&1; then
    echo "fuzz: $t ran clean for ${seconds}s ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/artifacts/$t/fuzz.log" | grep -o '[0-9]*$') inputs)"
  else
    tail -60 "$build/artifacts/$t/fuzz.log"
    echo "fuzz: $t FAILED; the input is in $build/artifacts/$t/" >&2
    return 1
  fi
}
export -f fuzz_one
export build seconds
export options_line="${options[*]}"
status=0
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'options=($options_line); fuzz_one "$@"' _ {} || status=1
exit $status
