#!/usr/bin/env bash
# Writes the manual page of PROGRAM (section 1, gzipped) from what `PROGRAM --help` and
# `PROGRAM --version` print, so the page and the help never drift apart.
#   man-page.sh PROGRAM-PATH OUTPUT.1.gz
set -euo pipefail
program="$1"
out="$2"
name="$(basename "$program")"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
help="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --help)"
version="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program" --version)"
summary="$(printf '%s\n' "$help" | awk 'NR > 1 && /^$/ { exit } NR > 1 { printf "%s%s", sep, $0; sep = " " }')"
# roff: a backslash is written \e; a line may not start with a dot or an apostrophe.
escape() { sed -e 's/\\/\\e/g' -e "s/^\\([.']\\)/\\\\\\&\\1/" -e 's/-/\\-/g'; }
{
  printf '.TH %s 1 "" "%s" "User Commands"\n' "$(printf '%s' "$name" | tr a-z A-Z)" "$version"
  printf '.SH NAME\n%s \\- %s\n' "$name" "$(printf '%s' "$summary" | escape)"
  printf '.SH DESCRIPTION\n.nf\n'
  printf '%s\n' "$help" | escape
  printf '.fi\n'
} | gzip -9n >"$out"
