#!/usr/bin/env bash
# The main job on the embedded SQLite default: installs what is missing (what building and running
# the programs needs, nothing of the tests), builds the programs it runs, creates the demo
# host database for today (once a day; earlier ones are kept), has the host program hand its
# session to the add-on, and then either opens the report window for today (on a desktop) or
# renders today's ante-mortem document headless (without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh build
# A first configuration leaves the tests and benchmarks out; a tree set up by the test suite keeps them.
[ -f build/CMakeCache.txt ] || export CMAKE_ARGS="-DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF"
BUILD_TARGETS="kestu-host kestu-antemortem kestu-antemortem-cli" ./scripts/build.sh
today=$(date +%F)
db=${KESTU_DEMO_DB:-build/demo/host-$today.db}
if [ ! -f "$db" ]; then
  build/bin/kestu-host init-db --db "sqlite:$db" --demo
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  # The plant's way: the host opens the report window; "Visualiza" produces and opens the document.
  build/bin/kestu-host run --db "sqlite:$db" --language 1 --company 1 --open modal
else
  build/bin/kestu-host run --db "sqlite:$db" --language 1 --company 1 --open none
  build/bin/kestu-antemortem render --db "sqlite:$db" --date "$today" --summary --out build/demo/AnteMortem-$today.pdf
  echo "document: build/demo/AnteMortem-$today.pdf"
fi
