#!/usr/bin/env bash
# Configures and builds the project in ./build (BUILD_DIR; Release unless BUILD_TYPE says otherwise;
# CMAKE_ARGS are passed to the configuration; BUILD_TARGETS, when set, are the only targets built).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build}
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Release}" ${CMAKE_ARGS:-} >/dev/null
targets=()
for target in ${BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$dir" -j"$(nproc)" "${targets[@]}"
