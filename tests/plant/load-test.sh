#!/usr/bin/env bash
# The plant's central server under load, for a bounded time: WORKSTATIONS workstations each loop a
# host hand-over (kestu-host run --open none) and a render of one of three days, for SECONDS, first
# connected directly, then through pgbouncer in session mode, then in transaction mode. Every
# document is compared with the one rendered alone: none may differ; a run that fails says why in
# one line; no hand-over row stays. Prints, per way in, the runs, the failures, the largest number
# of server connections seen and the renders' median and slowest time.
#   load-test.sh BUILD_DIR [SECONDS] [WORKSTATIONS]
BUILD=$1
seconds=${2:-60}
workstations=${3:-10}
source "$(dirname "$0")/common.sh"
make_host_database 10
days=(2026-12-01 2026-12-05 2026-12-09)
env_ref=$(workstation_env 0)
for day in "${days[@]}"; do
  env $env_ref "$render_bin" render --db "$url" --date "$day" --summary --no-open --out "$work/alone-$day.pdf" > /dev/null
done

# One workstation's loop: hand-over, then a render, until the time is up. Writes a line per run:
# "render|host ok|different|failed MS" and, for a failure, its standard error to err-N-K.
workstation() {
  local n=$1 db=$2 until=$3 k=0 envs started status day
  envs=$(workstation_env "$n")
  while [ "$(date +%s)" -lt "$until" ]; do
    k=$((k + 1))
    status=0
    env $envs "$host_bin" run --db "$db" --open none > /dev/null 2> "$work/err-$n-$k" || status=$?
    if [ "$status" -eq 0 ]; then echo "host ok 0"; else echo "host failed 0"; fi
    day=${days[$(((n + k) % 3))]}
    started=$(date +%s%N)
    status=0
    env $envs "$render_bin" render --db "$db" --date "$day" --summary --no-open --out "$work/ws$n.pdf" \
      > /dev/null 2> "$work/err-$n-$k" || status=$?
    local took=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -ne 0 ]; then echo "render failed $took"
    elif cmp -s "$work/ws$n.pdf" "$work/alone-$day.pdf"; then echo "render ok $took"; rm -f "$work/err-$n-$k"
    else echo "render different $took"; fi
  done
}

backends() {
  psql_admin -c "SELECT count(*) FROM pg_stat_activity WHERE datname = '$database' AND backend_type = 'client backend'"
}

verdict=0
run_load() {
  local name=$1 db=$2 until peak=0 now
  rm -f "$work"/err-* "$work"/runs-*
  until=$(($(date +%s) + seconds))
  local loops=()
  for n in $(seq "$workstations"); do
    workstation "$n" "$db" "$until" > "$work/runs-$n" &
    loops+=($!)
  done
  while [ "$(date +%s)" -lt "$until" ]; do
    now=$(backends); [ "$now" -gt "$peak" ] && peak=$now
    sleep 0.5
  done
  wait "${loops[@]}"
  cat "$work"/runs-* > "$work/runs"
  local renders failed different hosts hostfail left bad_lines=0 median slowest
  renders=$(grep -c '^render' "$work/runs" || true)
  failed=$(grep -c '^render failed' "$work/runs" || true)
  different=$(grep -c '^render different' "$work/runs" || true)
  hosts=$(grep -c '^host' "$work/runs" || true)
  hostfail=$(grep -c '^host failed' "$work/runs" || true)
  left=$(psql -qAt -d "$url" -c "SELECT count(*) FROM kestu.kestu_session_row")
  for f in "$work"/err-*; do
    [ -s "$f" ] || continue
    lines=$(grep -vc 'trying again' "$f" || true)
    if [ "$lines" -ne 1 ]; then bad_lines=$((bad_lines + 1)); echo "--- not one line: $f" >&2; cat "$f" >&2; fi
  done
  read -r median slowest < <(grep '^render ok' "$work/runs" | awk '{print $3}' | sort -n |
    awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)], a[NR]; else print 0, 0}')
  echo "$name: $renders renders ($failed failed, $different different; median $median ms, slowest $slowest ms), $hosts hand-overs ($hostfail failed), at most $peak server connections, $left hand-over rows left"
  # The failures' lines, the same ones counted once.
  for f in "$work"/err-*; do
    if [ -s "$f" ]; then grep -v 'trying again' "$f" | head -1 | sed "s/^/  $name failure: /"; fi
  done | sort | uniq -c | head -5 || true
  if [ "$different" -ne 0 ] || [ "$bad_lines" -ne 0 ] || [ "$left" -ne 0 ]; then verdict=1; fi
}

run_load direct "$url"
start_pooler session "$workstations" $((56100 + $$ % 800))
run_load "pgbouncer session mode (pool $workstations)" "$pooler_url"
stop_poolers
start_pooler transaction 3 $((56101 + $$ % 800))
run_load "pgbouncer transaction mode (pool 3)" "$pooler_url"
exit $verdict
