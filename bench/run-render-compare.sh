#!/usr/bin/env bash
# Times `kestu-antemortem render` against a plain Python + ReportLab script doing the same work
# (bench/peer/antemortem_peer.py), as whole processes side by side, over days of 13, 50, 130, 1000
# and 1300 lots: wall times, ratio, page counts, document sizes, and the phase table (median of 3)
# for 13, 130 and 1300 lots. SQLite always; PostgreSQL too with --pg ADMIN_URL, or with
# --pg-cluster on a throw-away cluster of its own (as the test suite's).
#
#   bench/run-render-compare.sh [--pg ADMIN_URL | --pg-cluster] [--repeat N] [--sizes 13,50,...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
pg=""
cluster=false
repeat=7
sizes=13,50,130,1000,1300
while [ $# -gt 0 ]; do
  case "$1" in
  --pg) pg=$2; shift 2 ;;
  --pg-cluster) cluster=true; shift ;;
  --repeat) repeat=$2; shift 2 ;;
  --sizes) sizes=$2; shift 2 ;;
  *) echo "usage: $0 [--pg ADMIN_URL | --pg-cluster] [--repeat N] [--sizes 13,50,130,1000,1300]" >&2; exit 2 ;;
  esac
done
work=$(mktemp -d)
state=$work/pg.state
trap '[ "$cluster" = true ] && tests/support/pg-cluster.sh stop "$state" >/dev/null 2>&1; rm -rf "$work"' EXIT
if [ "$cluster" = true ]; then
  tests/support/pg-cluster.sh start "$state" >"$work/cluster.log" 2>&1 || { cat "$work/cluster.log" >&2; exit 1; }
  read -r _ _ pg < "$state"
fi
"$build"/bin/make_bench_day --dir "$work" ${pg:+--pg "$pg"} --sizes "$sizes" >"$work/days" 2>"$work/days.log" ||
  { cat "$work/days.log" >&2; exit 1; }
/usr/bin/python3 bench/peer/render_compare.py --build "$build" --work "$work" --repeat "$repeat" < "$work/days"
