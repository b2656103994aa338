#!/usr/bin/env bash
# Builds the editor (Release), makes the sample world the first time and
# starts the editor in it. A world that is already there is never
# overwritten.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh

cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
# install_files holds the font the program in the build folder gives a new
# world, so that mapweave started in an empty folder finds one.
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target mapweave mkworld install_files

world=${MAPWEAVE_WORLD:-world}
mkdir -p "$world"
build/release/tools/mkworld "$world"  # writes only the files that are missing
program=$PWD/build/release/mapweave
cd "$world"
exec "$program"
