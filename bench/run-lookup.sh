#!/usr/bin/env bash
# Runs the lookup dialog benchmark on SQLite and on a throw-away PostgreSQL cluster.
set -euo pipefail
cd "$(dirname "$0")/.."
state=$(mktemp)
tests/support/pg-cluster.sh start "$state" >/dev/null
trap 'tests/support/pg-cluster.sh stop "$state" >/dev/null' EXIT
read -r _ _ url < "$state"
work=$(mktemp -d)
${BUILD_DIR:-build}/bin/lookup_bench --sqlite "$work/bench.db" --pg "$url" "$@"
rm -rf "$work"
