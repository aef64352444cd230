#!/usr/bin/env bash
# The main job on the embedded SQLite default: installs what is missing, builds, creates the demo
# host database for today (once a day; earlier ones are kept), has the host program hand its
# session to the add-on, and renders today's ante-mortem document.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
today=$(date +%F)
db=${KESTU_DEMO_DB:-build/demo/host-$today.db}
if [ ! -f "$db" ]; then
  build/bin/kestu-host init-db --db "sqlite:$db" --demo
fi
build/bin/kestu-host run --db "sqlite:$db" --language 1 --company 1
# Opens the document in the desktop's PDF viewer when there is a display.
build/bin/kestu-antemortem render --db "sqlite:$db" --date "$today" --summary --out build/demo/AnteMortem-$today.pdf
echo "document: build/demo/AnteMortem-$today.pdf"
