#!/usr/bin/env bash
# Runs the report window benchmark on SQLite and on a throw-away PostgreSQL cluster: the window
# shown, the click to the open request, against the headless run and the render command.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
state=$work/pg.state
trap 'tests/support/pg-cluster.sh stop "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
tests/support/pg-cluster.sh start "$state" >/dev/null
read -r _ _ url < "$state"
"$build"/bin/window_bench --dir "$work" --pg "$url" "$@"
