#!/usr/bin/env bash
# The test suite: installs what is missing, builds the Release tree with its tests, and runs every
# test on SQLite and on a throw-away PostgreSQL cluster that the suite starts and removes itself,
# on every core. The Debian package's check belongs to the thorough checks
# (scripts/test-thorough.sh), and so is the load test of a plant's central server (label load).
# Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test
CMAKE_ARGS="-DKESTU_BUILD_TESTS=ON -DKESTU_BUILD_BENCH=OFF ${CMAKE_ARGS:-}" ./scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)" -LE '^(package|load)$' "$@"
