#!/usr/bin/env bash
# Runs each fuzz target for FUZZ_SECONDS (30) on a copy of its seeds in fuzz/corpus/, as many at
# once as there are cores. The targets are built with clang in build-sanitize/ (BUILD_DIR),
# configured here when not done yet. A finding stops with the target's report; the input is saved
# under BUILD_DIR/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${BUILD_DIR:-build-sanitize}
seconds=${FUZZ_SECONDS:-30}
if ! grep -q '^KESTU_FUZZ:BOOL=ON' "$dir/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ BUILD_DIR="$dir" BUILD_TYPE=Debug \
    CMAKE_ARGS="-DKESTU_FUZZ=ON -DKESTU_BUILD_BENCH=OFF ${CMAKE_ARGS:-}" ./scripts/build.sh
fi
cmake --build "$dir" -j"$(nproc)" --target fuzz
mkdir -p "$dir/findings"

# One target: prints its outcome; exits 1 on a finding.
fuzz_one() {
  local seeds=$1 name work log
  name=$(basename "$seeds")
  work=$(mktemp -d)
  cp "$seeds"* "$work"/
  log="$dir/findings/$name.log"
  if QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 \
      "$dir/bin/fuzz_$name" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
      -artifact_prefix="$dir/findings/$name-" "$work" >"$log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^Done' "$log" | tail -n 1)"
    rm -rf "$work"
  else
    echo "fuzz_$name: FINDING"
    tail -n 40 "$log"
    rm -rf "$work"
    return 1
  fi
}
export -f fuzz_one
export dir seconds

printf '%s\0' fuzz/corpus/*/ | xargs -0 -n 1 -P "$(nproc)" bash -c 'fuzz_one "$1"' _
