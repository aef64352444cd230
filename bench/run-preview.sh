#!/usr/bin/env bash
# Runs the preview benchmark on SQLite and on a throw-away PostgreSQL cluster: the front page of
# days of 13, 130 and 1300 lots in the preview window, time to the first page and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
work=$(mktemp -d)
state=$work/pg.state
trap 'tests/support/pg-cluster.sh stop "$state" >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
tests/support/pg-cluster.sh start "$state" >/dev/null
read -r _ _ url < "$state"
"$build"/bin/preview_bench --dir "$work" --pg "$url" "$@"
