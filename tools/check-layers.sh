#!/usr/bin/env bash
# The floors of the source tree, from the bottom up: a file may include
# only headers of its own room or of a room listed before it; the command
# line stands on the model alone; only the window module's own files
# include SDL or its headers, and only the program's start loads it. Prints each include that runs back up and fails when there
# is one.
set -euo pipefail
cd "$(dirname "$0")/.."

rooms=(
  platform
  model/files model/palette model/tileset model/map model/merge model/export model/import
  screen gui
  editors/files editors/pixel editors/tileset editors/map
  app
)

# The command line's files: above the model, but using nothing of the
# toolkit or the editors.
command_line=(app/cli app/command_parts app/world_commands app/outputs app/progress app/tiled_extension
  app/compare_commands app/merge_commands)
model_top=7

is_command_line() {
  local stem=${1%.*} c
  for c in "${command_line[@]}"; do [ "$stem" = "$c" ] && return 0; done
  return 1
}

rank_of() {
  local path=$1 i
  for i in "${!rooms[@]}"; do
    case "$path" in "${rooms[$i]}"/*) echo "$i"; return ;; esac
  done
  echo -1
}

faults=0
while IFS= read -r file; do
  from=$(rank_of "$file")
  [ "$from" -ge 0 ] || continue
  while IFS= read -r header; do
    to=$(rank_of "$header")
    [ "$to" -ge 0 ] || continue
    if [ "$to" -gt "$from" ]; then
      echo "$file includes $header, which stands above it"
      faults=$((faults + 1))
    elif is_command_line "$file" && [ "$to" -gt "$model_top" ] && ! is_command_line "$header"; then
      echo "$file includes $header: the command line uses only the model"
      faults=$((faults + 1))
    elif [[ $header == platform/sdl_machine.h && $file != platform/sdl_* ]]; then
      echo "$file includes $header: only the window module may"
      faults=$((faults + 1))
    elif [[ $header == platform/window_module.h && $file != platform/* && $file != app/entry.cpp ]]; then
      echo "$file includes $header: only the program's start loads the window"
      faults=$((faults + 1))
    fi
  done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
  if [[ $file != platform/sdl_* ]] && grep -q '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' "$file"; then
    echo "$file includes SDL: only the window module may"
    faults=$((faults + 1))
  fi
done < <(git ls-files -co --exclude-standard -- '*.h' '*.cpp' '*.c')

if [ "$faults" -gt 0 ]; then
  echo "$faults includes run back up"
  exit 1
fi
echo "every include runs down"
