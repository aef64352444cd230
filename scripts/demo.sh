#!/usr/bin/env bash
# The main job on the embedded SQLite default: installs what is missing, builds, creates the demo
# host database (once) and runs the host program, which hands its session to the add-on.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
db=${KESTU_DEMO_DB:-build/demo/host.db}
if [ ! -f "$db" ]; then
  build/bin/kestu-host init-db --db "sqlite:$db" --demo
fi
build/bin/kestu-host run --db "sqlite:$db" --language 1 --company 1
