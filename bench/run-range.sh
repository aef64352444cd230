#!/usr/bin/env bash
# A year of days in one run: `kestu-antemortem render --from --to --out-dir` over 30 demo days
# against 30 single renders of the same days (one process each, as a job did before), on SQLite
# and on a throw-away PostgreSQL cluster (as the test suite's): wall time, best of N, and the
# ratio (goal: the range at most 0.4 of the singles). Then a second range run over the same
# days, which finds every document unchanged. Then the peak memory (max RSS, /usr/bin/time) of a
# range over 365 demo days against one day's, on each backend (goal: within 1.2 of one day's).
# Every range document is compared with its single render, byte for byte.
#
#   bench/run-range.sh [--repeat N] [--no-pg]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
repeat=3
pg=true
while [ $# -gt 0 ]; do
  case "$1" in
  --repeat) repeat=$2; shift 2 ;;
  --no-pg) pg=false; shift ;;
  *) echo "usage: $0 [--repeat N] [--no-pg]" >&2; exit 2 ;;
  esac
done
bin=$build/bin
work=$(mktemp -d)
# The session's runtime folder, in memory as a logged-in user's /run/user/UID is: both ways of
# rendering make their intermediate files there.
runtime=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
state=$work/pg.state
trap '[ "$pg" = true ] && tests/support/pg-cluster.sh stop "$state" >/dev/null 2>&1; rm -rf "$work" "$runtime"' EXIT
export TMPDIR=$work XDG_RUNTIME_DIR=$runtime KESTU_COMMON_APPDATA=$work/common KESTU_SETTINGS=$work/none.ini
unset DISPLAY WAYLAND_DISPLAY SOURCE_DATE_EPOCH
first=2026-01-01
days=30
last=$(date -d "$first + $((days - 1)) days" +%F)
year_last=$(date -d "$first + 364 days" +%F)

now_ms() { echo $(($(date +%s%N) / 1000000)); }
least() { if [ -z "$2" ] || [ "$1" -lt "$2" ]; then echo "$1"; else echo "$2"; fi; }

urls=("sqlite:$work/host.db")
"$bin"/kestu-host init-db --db "${urls[0]}" --demo --first-date "$first" --days 365 | sed -n 's/^demo data: /demo data (each backend): /p' 
if [ "$pg" = true ]; then
  tests/support/pg-cluster.sh start "$state" >/dev/null
  read -r _ _ admin < "$state"
  psql -q "$admin" -c "CREATE DATABASE bench_range" >/dev/null
  urls+=("${admin/\/postgres\?//bench_range?}")
  "$bin"/kestu-host init-db --db "${urls[1]}" --demo --first-date "$first" --days 365 >/dev/null
fi

printf 'machine: %s cores, load average %s\n' "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-11s %14s %14s %7s %16s\n' backend "30 singles ms" "range ms" ratio "unchanged ms"
for url in "${urls[@]}"; do
  backend=${url%%:*}
  # The merge component is installed by the first render, outside the timing.
  "$bin"/kestu-antemortem render --db "$url" --date "$first" --no-open --out "$work/warm.pdf" >/dev/null
  best_single="" best_range="" best_again=""
  for _ in $(seq "$repeat"); do
    rm -rf "$work/single" "$work/range"
    mkdir -p "$work/single"
    t0=$(now_ms)
    for n in $(seq 0 $((days - 1))); do
      d=$(date -d "$first + $n days" +%F)
      code=0
      "$bin"/kestu-antemortem render --db "$url" --date "$d" --summary --no-open \
        --out "$work/single/AnteMortem-$d.pdf" >/dev/null 2>&1 || code=$?
      [ "$code" -eq 0 ] || [ "$code" -eq 3 ] || { echo "render of $d failed ($code)" >&2; exit 1; }
    done
    single=$(($(now_ms) - t0))
    t0=$(now_ms)
    code=0
    "$bin"/kestu-antemortem render --db "$url" --from "$first" --to "$last" --summary \
      --out-dir "$work/range" >"$work/range.out" 2>&1 || code=$?
    range=$(($(now_ms) - t0))
    [ "$code" -eq 0 ] || { cat "$work/range.out" >&2; exit 1; }
    t0=$(now_ms)
    "$bin"/kestu-antemortem render --db "$url" --from "$first" --to "$last" --summary \
      --out-dir "$work/range" >"$work/again.out" 2>&1
    again=$(($(now_ms) - t0))
    grep -q " 0 written, " "$work/again.out" || { cat "$work/again.out" >&2; exit 1; }
    for f in "$work"/single/*.pdf; do
      cmp -s "$f" "$work/range/${f##*/}" || { echo "${f##*/} differs between the range and its single render" >&2; exit 1; }
    done
    (cd "$work/range" && sha256sum -c --quiet --strict SHA256SUMS)
    best_single=$(least "$single" "$best_single")
    best_range=$(least "$range" "$best_range")
    best_again=$(least "$again" "$best_again")
  done
  printf '%-11s %14d %14d %7s %16d\n' "$backend" "$best_single" "$best_range" \
    "$(awk -v r="$best_range" -v s="$best_single" 'BEGIN { printf "%.3f", r / s }')" "$best_again"
done

# Peak memory on each backend: one day alone, a range of that one day, of 30 days and of 365 days.
rss() { /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true; tail -1 "$work/rss"; }
for url in "${urls[@]}"; do
  one=$(rss "$bin"/kestu-antemortem render --db "$url" --date "$first" --summary --no-open --out "$work/one.pdf")
  printf '\npeak memory (max RSS, KiB, %s)\n' "${url%%:*}"
  printf '%-24s %10s %7s\n' run "max RSS" "÷ day"
  printf '%-24s %10d %7s\n' "render --date (1 day)" "$one" 1.000
  for to in "$first" "$last" "$year_last"; do
    rm -rf "$work/mem"
    n=$(($(( ($(date -d "$to" +%s) - $(date -d "$first" +%s)) / 86400 )) + 1))
    kib=$(rss "$bin"/kestu-antemortem render --db "$url" --from "$first" --to "$to" --summary --out-dir "$work/mem")
    printf '%-24s %10d %7s\n' "range of $n days" "$kib" "$(awk -v a="$kib" -v b="$one" 'BEGIN { printf "%.3f", a / b }')"
  done
done
