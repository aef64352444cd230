#!/usr/bin/env bash
# The thorough checks, after scripts/test.sh: the benchmarks build, the Debian package is built
# (twice, from two copies of the sources, to compare) and run from a scratch root, the load test of a
# plant's central server runs (10 workstations for 60 s, directly and through pgbouncer in session
# and in transaction mode; tests/plant/load-test.sh), the whole suite
# runs again built with clang and the address, leak and undefined-behaviour sanitizers
# (build-sanitize/, without unity batches, so that every source also compiles on its own), and each
# fuzz target runs for a bounded time (scripts/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh thorough

CMAKE_ARGS="-DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=ON ${CMAKE_ARGS:-}" ./scripts/build.sh
ctest --test-dir build --output-on-failure -L '^package$'
ctest --test-dir build --output-on-failure -L '^load$'

CC=clang CXX=clang++ BUILD_DIR=build-sanitize BUILD_TYPE=Debug \
  CMAKE_ARGS="-DKESTU_FUZZ=ON -DKESTU_BUILD_BENCH=OFF -DKESTU_UNITY=OFF ${CMAKE_ARGS:-}" ./scripts/build.sh
ASAN_OPTIONS=detect_leaks=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/support/sanitizer-leaks.supp:print_suppressions=0" \
  UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)" -LE '^(package|load)$' "$@"
./scripts/fuzz.sh
