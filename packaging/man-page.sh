#!/usr/bin/env bash
# Writes the manual page of PROGRAM (section 1, gzipped) as the program prints it with
# --man-page, from the same option tables as its --help, so the page and the help never drift.
#   man-page.sh PROGRAM-PATH OUTPUT.1.gz
set -euo pipefail
program="$1"
out="$2"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
env -u DISPLAY -u WAYLAND_DISPLAY "$program" --man-page | gzip -9n >"$out.new"
mv -f "$out.new" "$out"
