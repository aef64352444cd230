#!/usr/bin/env bash
# What signing adds to a render: `kestu-antemortem render` of the demo day with the number of lots
# closest to LOTS (default 59), signed with a test certificate (made here with the openssl command,
# as the tests make theirs) and with --no-sign, alternately, REPEAT times each (default 21); prints
# the lots, the median wall time of each in ms and the difference, and the median of the "sign"
# phase of render --timing (signing the merged pages, which the merge left in memory, and writing
# the signed document, its one write).
#   bench/run-signing.sh [LOTS] [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin=${BUILD_DIR:-build}/bin
lots=${1:-59}
repeat=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work/run KESTU_COMMON_APPDATA=$work/common KESTU_SETTINGS=$work/settings.ini
mkdir -m 700 "$XDG_RUNTIME_DIR"
tests/support/signing-credentials.sh "$work/credentials"
printf '[signature]\ncertificate=%s\npassword_file=%s\nreason=Inspeção ante mortem\nlocation=Planta\n' \
  "$work/credentials/signer.p12" "$work/credentials/signer.pass" > "$KESTU_SETTINGS"
chmod 600 "$KESTU_SETTINGS"
db=sqlite:$work/host.db
"$bin/kestu-host" init-db --db "$db" --demo --days 40 >/dev/null
best= best_lots=
for offset in $(seq 0 45); do
  day=$(date -d "14 days ago + $offset days" +%F)
  n=$("$bin/kestu-antemortem" datasets --db "$db" --date "$day" --format csv --dataset Q_Relatorio | tail -n +2 | wc -l)
  if [ -z "$best" ] || [ $(( (n - lots) * (n - lots) )) -lt $(( (best_lots - lots) * (best_lots - lots) )) ]; then
    best=$day best_lots=$n
  fi
done
ms() { local start end; start=$(date +%s%N); "$@" >/dev/null; end=$(date +%s%N); echo $(( (end - start) / 1000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
signed=() unsigned=() phase=()
for _ in $(seq "$repeat"); do
  signed+=("$(ms "$bin/kestu-antemortem" render --db "$db" --date "$best" --no-open --sign)")
  unsigned+=("$(ms "$bin/kestu-antemortem" render --db "$db" --date "$best" --no-open --no-sign)")
  phase+=("$("$bin/kestu-antemortem" render --db "$db" --date "$best" --no-open --sign --timing 2>&1 >/dev/null |
    awk '$2 == "sign" { print int($3 * 1000) }')")
done
s=$(printf '%s\n' "${signed[@]}" | median)
u=$(printf '%s\n' "${unsigned[@]}" | median)
p=$(printf '%s\n' "${phase[@]}" | median)
printf 'day %s, %s lots, median of %s\n' "$best" "$best_lots" "$repeat"
printf 'render --no-sign  %8.1f ms\nrender --sign     %8.1f ms\nadded             %8.1f ms\nsign phase        %8.1f ms\n' \
  "$(echo "$u / 1000" | bc -l)" "$(echo "$s / 1000" | bc -l)" "$(echo "($s - $u) / 1000" | bc -l)" "$(echo "$p / 1000" | bc -l)"
