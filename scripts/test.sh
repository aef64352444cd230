#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds, and runs every test on SQLite and on a
# throw-away PostgreSQL cluster that the suite starts and removes itself.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
ctest --test-dir build --output-on-failure -j2 "$@"
