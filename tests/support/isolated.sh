#!/usr/bin/env bash
# Runs one test program with folders of its own, so that tests running at once share no file:
#   isolated.sh SCRATCH PROGRAM [ARG]...
# SCRATCH is made afresh with tmp/ (TMPDIR), run/ (XDG_RUNTIME_DIR, mode 0700) and common/
# (KESTU_COMMON_APPDATA, where the merge component is installed), and removed when the test passes;
# a failed test leaves it for a look.
set -uo pipefail
scratch=$1
shift
rm -rf "$scratch"
mkdir -p -m 0700 "$scratch" "$scratch/tmp" "$scratch/run" "$scratch/common" || exit 1
export TMPDIR="$scratch/tmp" XDG_RUNTIME_DIR="$scratch/run" KESTU_COMMON_APPDATA="$scratch/common"
"$@"
status=$?
[ "$status" -ne 0 ] || rm -rf "$scratch"
exit "$status"
