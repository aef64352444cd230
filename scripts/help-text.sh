#!/usr/bin/env bash
# Writes each program's --help into the README, between its markers
# (<!-- help: PROGRAM --> ... <!-- /help -->), from the built programs in build/bin (or $1).
# The test suite checks that the README and the programs agree.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build/bin}"
readme=README.md
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
skipping=0
while IFS= read -r line || [ -n "$line" ]; do
  if [[ "$line" =~ ^\<!--\ help:\ ([a-z-]+)\ --\>$ ]]; then
    program="${BASH_REMATCH[1]}"
    printf '%s\n```text\n' "$line" >>"$out"
    env -u DISPLAY -u WAYLAND_DISPLAY "$bin/$program" --help >>"$out"
    printf '```\n' >>"$out"
    skipping=1
  elif [ "$skipping" = 1 ] && [ "$line" = "<!-- /help -->" ]; then
    printf '%s\n' "$line" >>"$out"
    skipping=0
  elif [ "$skipping" = 0 ]; then
    printf '%s\n' "$line" >>"$out"
  fi
done <"$readme"
cp "$out" "$readme"
