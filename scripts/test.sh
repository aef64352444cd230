#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every test on SQLite and on a
# throw-away PostgreSQL cluster that the suite starts and removes itself. Then the same suite
# built with clang and the address, leak and undefined-behaviour sanitizers (build-sanitize/),
# and the fuzz targets built from the same objects, each for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure -j2 "$@"

CC=clang CXX=clang++ BUILD_DIR=build-sanitize BUILD_TYPE=Debug \
  CMAKE_ARGS="-DKESTU_FUZZ=ON -DKESTU_BUILD_BENCH=OFF" ./scripts/build.sh
ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/support/sanitizer-leaks.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j2 "$@"
./scripts/fuzz.sh
