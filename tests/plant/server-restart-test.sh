#!/usr/bin/env bash
# A render started while the plant's server restarts waits for it and ends with the document, the
# same as one rendered before; it says on standard error that it waits. A render whose server stays
# away fails after its wait, with one line.
#   server-restart-test.sh BUILD_DIR
BUILD=$1
source "$(dirname "$0")/common.sh"
make_host_database 1
env_ws=$(workstation_env 1)
render() { env $env_ws "$render_bin" render --db "$url" --date 2026-12-01 --no-open --out "$1"; }

render "$work/alone.pdf" > /dev/null

# The server goes away, and comes back 2 s after the render started.
as_root pg_ctlcluster 15 "$cluster" stop -m fast
started=$(date +%s%N)
render "$work/restart.pdf" > "$work/out" 2> "$work/err" &
renderer=$!
sleep 2
as_root pg_ctlcluster 15 "$cluster" start
status=0
wait $renderer || status=$?
took=$((($(date +%s%N) - started) / 1000000))
cat "$work/err" >&2
[ "$status" -eq 0 ] || { echo "FAIL: the render during the restart exited $status" >&2; exit 1; }
grep -q "trying again for up to 10 s" "$work/err" || { echo "FAIL: the render did not say it waits" >&2; exit 1; }
cmp "$work/alone.pdf" "$work/restart.pdf" || { echo "FAIL: the document differs from the one rendered alone" >&2; exit 1; }
echo "render during a restart: document after $took ms, same as alone"

# A server that stays away: the wait ends, in one line, and the old document stays.
as_root pg_ctlcluster 15 "$cluster" stop -m fast
cp "$work/alone.pdf" "$work/old.pdf"
status=0
render "$work/old.pdf" > /dev/null 2> "$work/err" || status=$?
as_root pg_ctlcluster 15 "$cluster" start
cat "$work/err" >&2
[ "$status" -eq 1 ] || { echo "FAIL: a render without a server exited $status" >&2; exit 1; }
[ "$(grep -vc 'trying again' "$work/err")" -eq 1 ] || { echo "FAIL: not one line for the failure" >&2; exit 1; }
cmp -s "$work/alone.pdf" "$work/old.pdf" || { echo "FAIL: the old document was touched" >&2; exit 1; }
echo "render without a server: failed after its wait, old document kept"
