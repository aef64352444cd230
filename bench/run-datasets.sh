#!/usr/bin/env bash
# Runs the datasets benchmark on SQLite and on a throw-away PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
state=$(mktemp)
tests/support/pg-cluster.sh start "$state" >/dev/null
work=$(mktemp -d)
trap 'tests/support/pg-cluster.sh stop "$state" >/dev/null; rm -rf "$work"' EXIT
read -r _ _ url < "$state"
"${BUILD_DIR:-build}"/bin/datasets_bench --dir "$work" --pg "$url" "$@"
