#!/usr/bin/env bash
# Leak detection stays on in every test, script and build file: memory the
# system libraries keep until the process ends is named in lsan.supp beside
# this script, which each script that runs the program passes on.
set -uo pipefail
root=${1:?usage: leaks_looked_for.sh SOURCE_FOLDER}
cd "$root" || exit 1
status=0
off=$(grep -rnE --exclude="$(basename "$0")" 'detect_leaks *= *(0|false)' \
  tests tools fuzz bench .ci CMakeLists.txt 2>/dev/null)
if [[ -n $off ]]; then
  echo "leak detection turned off (name the library in tests/support/lsan.supp instead):"
  echo "$off"
  status=1
fi
# Every script that exports sanitizer options for the program it runs
# names the suppressions too.
for script in $(grep -rlE '^export (ASAN|LSAN)_OPTIONS' tests tools 2>/dev/null); do
  grep -q 'lsan.supp' "$script" || {
    echo "$script: sets the sanitizers' options without tests/support/lsan.supp"
    status=1
  }
done
exit $status
