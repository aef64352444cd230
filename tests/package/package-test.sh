#!/usr/bin/env bash
# The Debian package as a plant's IT department uses it: built with CPack, unpacked into a scratch
# root (dpkg -x), and the installed programs create a demo host database, hand a session to the
# installed add-on and render the demo day there, reaching nothing of the build tree. lintian
# reports no errors on the package.
#   package-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$(ls "$work"/package/*.deb)"
dpkg-deb --field "$deb" Depends | grep -q "libqt6core6" || fail "the package does not depend on Qt's libraries"
dpkg -x "$deb" "$work/root"

# Every run path of the installed files is relative to the file itself.
while IFS= read -r -d '' file; do
  if file -b "$file" | grep -q '^ELF'; then
    runpath="$(readelf -d "$file" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
    case "$runpath" in '' | '$ORIGIN' | '$ORIGIN/../lib') ;; *) fail "$file has the run path $runpath" ;; esac
  fi
done < <(find "$work/root" -type f -print0)

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LD_LIBRARY_PATH KESTU_SQLITE_EXTENSION SOURCE_DATE_EPOCH
mkdir -m 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" KESTU_COMMON_APPDATA="$work/common" KESTU_SETTINGS="$work/none.ini"
bin="$work/root/usr/bin"
db="sqlite:$work/host.db"

"$bin/kestu-host" init-db --db "$db" --demo --first-date 2026-12-01 --days 1 >"$work/out" 2>"$work/err" ||
  fail "init-db: $(cat "$work/err")"
[ ! -s "$work/err" ] || fail "init-db wrote to standard error: $(cat "$work/err")"

LD_DEBUG=files "$bin/kestu-host" run --db "$db" --open none >"$work/out" 2>"$work/loaded" ||
  fail "run: $(grep -v '^ *[0-9]*:' "$work/loaded")"
grep -q "^session handed over: 3 parameters read by the add-on, 0 rows left" "$work/out" ||
  fail "run said: $(cat "$work/out")"
grep -q "file=$work/root/usr/lib/kestu-antemortem/bin/../lib/libkestu-antemortem.so " "$work/loaded" ||
  fail "the host did not load the installed add-on"
grep -q "file=$work/root/usr/lib/kestu-antemortem/lib/kestu-host-sqlite.so " "$work/loaded" ||
  fail "the database layer did not load the installed SQLite extension"
! grep -q "$build" "$work/loaded" || fail "a file of the build tree was loaded: $(grep "$build" "$work/loaded" | head -1)"

printed="$("$bin/kestu-antemortem" render --db "$db" --date 2026-12-01 --summary --no-open --out "$work/day.pdf" 2>"$work/err")" ||
  fail "render: $(cat "$work/err")"
[ "$printed" = "$work/day.pdf" ] || fail "render printed $printed"
[ ! -s "$work/err" ] || fail "render wrote to standard error: $(cat "$work/err")"
pages="$(pdfinfo "$work/day.pdf" | sed -n 's/^Pages: *//p')"
[ "${pages:-0}" -ge 2 ] || fail "the document has ${pages:-no} pages"
# The merge component was copied from the package to the shared folder and registered there.
cmp -s "$work/root/usr/lib/kestu-antemortem/bin/PDFSplitMerge.DLL" "$work/common/Quibrane/PDFSplitMerge.DLL" ||
  fail "the registered merge component is not the installed one"
grep -q "$work/common/Quibrane/PDFSplitMerge.DLL" "$work/common/Quibrane/components.reg" ||
  fail "the merge component is not registered"
"$bin/kestu-antemortem" render --db "$db" --date 2026-12-01 --summary --check "$work/day.pdf" >/dev/null ||
  fail "the installed renderer does not reproduce its own document"

if ! lintian --fail-on error "$deb" >"$work/lintian" 2>&1; then
  cat "$work/lintian" >&2
  fail "lintian reports errors"
fi
grep -v '^running with root privileges' "$work/lintian" || true
echo "package test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB, $pages pages rendered): 1 passed, 0 failed"
