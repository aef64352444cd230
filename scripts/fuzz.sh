#!/usr/bin/env bash
# Builds the fuzz targets with clang (build-fuzz/) and runs each for FUZZ_SECONDS (30) on a
# copy of its seeds in fuzz/corpus/. A finding stops with the target's report and the input,
# saved under build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKESTU_FUZZ=ON -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF \
  ${CMAKE_ARGS:-} >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz
mkdir -p build-fuzz/findings
status=0
for seeds in fuzz/corpus/*/; do
  name=$(basename "$seeds")
  work=$(mktemp -d)
  cp "$seeds"* "$work"/
  echo "fuzz_$name: ${seconds} s"
  if ! QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
      build-fuzz/bin/"fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -artifact_prefix=build-fuzz/findings/"$name"- "$work" > build-fuzz/findings/"$name".log 2>&1; then
    tail -n 40 build-fuzz/findings/"$name".log
    status=1
  else
    grep -E "^Done|DONE" build-fuzz/findings/"$name".log | tail -n 1
  fi
  rm -rf "$work"
done
exit $status
