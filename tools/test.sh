#!/usr/bin/env bash
# Builds everything and runs every test twice: in a Release build, and in
# a build with AddressSanitizer and UndefinedBehaviorSanitizer; builds the
# Debian package of the Release build and checks and runs it unpacked
# (tests/install/package_test.sh); then replays the fuzz targets' seeds and
# regression inputs, and with CI=true fuzzes each target for a minute
# (fuzz/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

run_suite build/release -DCMAKE_BUILD_TYPE=Release -DMAPWEAVE_WERROR=ON
bash tests/install/package_test.sh build/release
# Leaks are looked for in every test; what the system libraries keep until
# the process ends is named in tests/support/lsan.supp.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS=print_suppressions=0:suppressions=$PWD/tests/support/lsan.supp \
  run_suite build/sanitize -DCMAKE_BUILD_TYPE=Debug -DMAPWEAVE_SANITIZE=ON -DMAPWEAVE_WERROR=ON

if [ "${CI:-}" = true ]; then
  bash fuzz/run.sh 60
else
  bash fuzz/run.sh
fi
