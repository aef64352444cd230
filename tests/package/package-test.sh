#!/usr/bin/env bash
# The Debian package as a plant's IT department uses it: built with CPack, unpacked into a scratch
# root (dpkg -x), and the installed programs create a demo host database, hand a session to the
# installed add-on and render the demo day there, reaching nothing of the build tree. Its control
# fields declare the package of every library the programs load or open by name; its programs are
# hardened and stripped; its manual pages have the sections a Debian user expects and man finds
# nothing wrong in them; lintian (pedantic, with its informational tags) reports nothing but the
# tags accepted in lintian-accepted, each with its reason.
#   package-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

pack() { (cd "$build" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$1" >"$1.log") || { cat "$1.log"; fail "cpack failed"; }; }
pack "$work/package"
deb="$(ls "$work"/package/*.deb)"

# The package is reproducible: packed again a second later it has the same bytes, and every time in
# it (the archive's members, the control and data files) is the date of the changelog's newest entry.
sleep 1
pack "$work/again"
cmp -s "$deb" "$work"/again/*.deb || fail "two packagings of one build differ: $(cmp "$deb" "$work"/again/*.deb)"
source="$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")"
release="$(date -u -d "$(sed -n 's/^ -- .*>  //p' "$source/packaging/changelog" | head -1)" +%s)"
times="$(python3 - "$deb" <<'PY'
import io, sys, tarfile
data = open(sys.argv[1], "rb").read()
assert data.startswith(b"!<arch>\n")
at, times = 8, set()
while at < len(data):
    header = data[at:at + 60]
    name, mtime, size = header[:16].strip(), int(header[16:28]), int(header[48:58])
    times.add(mtime)
    body = data[at + 60:at + 60 + size]
    if name.startswith((b"control.tar", b"data.tar")):
        with tarfile.open(fileobj=io.BytesIO(body)) as archive:
            times.update(member.mtime for member in archive.getmembers())
    at += 60 + size + (size % 2)
print(" ".join(str(t) for t in sorted(times)))
PY
)"
[ "$times" = "$release" ] || fail "the package holds times other than the changelog's $release: $times"
depends="$(dpkg-deb --field "$deb" Depends)"
dpkg -x "$deb" "$work/root"

# Every shared library a file of the package names, as a dependency or as a text it opens on first
# use (dlopen), belongs to a package the control fields declare, unless the package holds it.
declared="$(printf '%s\n' "$depends" | tr ',|' '\n\n' | awk '{ print $1 }' | sort -u)"
sonames="$(while IFS= read -r -d '' file; do
  if file -b "$file" | grep -q '^ELF'; then
    readelf -d "$file" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'
    strings -n 6 "$file" | grep -E '^lib[A-Za-z0-9_+.-]+\.so\.[0-9]+$' || true
  fi
done < <(find "$work/root" -type f -print0) | sort -u)"
cache="$(ldconfig -p)"
checked=0
for soname in $sonames; do
  [ -z "$(find "$work/root" -name "$soname")" ] || continue
  path="$(awk -v n="$soname" '$1 == n && /x86-64|64bit/ { print $NF; exit }' <<<"$cache")"
  [ -n "$path" ] || path="$(awk -v n="$soname" '$1 == n { print $NF; exit }' <<<"$cache")"
  [ -n "$path" ] || fail "the package names $soname, which no installed package holds"
  owner=""
  real="$(readlink -f "$path")"
  # With /usr merged, dpkg may know the file under /lib or /usr/lib.
  for candidate in "$real" "$path" "${real#/usr}" "/usr${path#/usr}"; do
    [ -n "$owner" ] || owner="$(dpkg -S "$candidate" 2>/dev/null | head -1 | cut -d: -f1 || true)"
  done
  [ -n "$owner" ] || fail "no Debian package holds $path ($soname)"
  printf '%s\n' "$declared" | grep -qx "$owner" || fail "$soname (package $owner) is not declared in Depends: $depends"
  checked=$((checked + 1))
done
for soname in libpq.so.5 libxlsxwriter.so.4; do
  printf '%s\n' "$sonames" | grep -qx "$soname" || fail "the scan did not find $soname, which the add-on opens on first use"
done

# Hardened as Debian builds (read-only relocations bound at start, stack protector, fortified
# functions, position-independent programs) and stripped of symbols and unneeded sections.
while IFS= read -r -d '' file; do
  file -b "$file" | grep -q '^ELF' || continue
  name="${file#"$work/root"}"
  segments="$(readelf -lW "$file")"
  grep -q GNU_RELRO <<<"$segments" || fail "$name has no read-only relocations"
  grep -q 'BIND_NOW\|FLAGS.*NOW' <<<"$(readelf -dW "$file")" || fail "$name is not bound at start (bind-now)"
  ! grep -qE ' \.(symtab|comment|debug_[a-z]+) ' <<<"$(readelf -SW "$file")" || fail "$name is not stripped"
  if grep -q INTERP <<<"$segments"; then
    grep -q 'DYN (' <<<"$(readelf -hW "$file")" || fail "$name is not position-independent"
  fi
done < <(find "$work/root" -type f -print0)
for program in kestu-host kestu-antemortem; do
  symbols="$(readelf -W --dyn-syms "$work/root/usr/lib/kestu-antemortem/bin/$program")"
  grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
  grep -q '_chk@' <<<"$symbols" || fail "$program uses no fortified function"
done

# The manual pages: the sections a Debian user expects, dated and versioned, and nothing man
# warns about.
version="$(dpkg-deb --field "$deb" Version)"
for page in "$work"/root/usr/share/man/man1/*.1.gz; do
  name="$(basename "$page" .1.gz)"
  text="$(zcat "$page")"
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS '"EXIT STATUS"' EXAMPLES '"SEE ALSO"')
  [ "$name" = kestu-contracts ] || sections+=(ENVIRONMENT FILES)
  for section in "${sections[@]}"; do
    grep -qxF ".SH $section" <<<"$text" || fail "the manual page of $name has no $section section"
  done
  grep -qE '^\.TH [A-Z\\-]+ 1 [0-9]{4}-[0-9]{2}-[0-9]{2} "kestu\\-antemortem [0-9.]+"' <<<"$text" ||
    fail "the manual page of $name has no date and version: $(head -1 <<<"$text")"
  grep -qF "antemortem $version\"" <<<"$(head -1 <<<"$text")" || fail "the manual page of $name is not of version $version"
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "man warns about $name: $warnings"
done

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
# Libraries are loaded through a descriptor of the file the trust check passed (the loader names
# them /proc/self/fd/N), so which file was loaded shows by spoiling it: made writable by others,
# the installed add-on and the installed extension are each refused by their own names.
lib="$(realpath "$work/root/usr/lib/kestu-antemortem/lib")"
for spoiled in libkestu-antemortem.so kestu-host-sqlite.so; do
  chmod o+w "$lib/$spoiled"
  if "$bin/kestu-host" run --db "$db" --open none >"$work/out" 2>"$work/err"; then
    fail "the host ran with $spoiled writable by others"
  fi
  chmod o-w "$lib/$spoiled"
  grep -qF "$lib/$spoiled may be changed by other users" "$work/err" ||
    fail "the installed $spoiled is not the one loaded: $(cat "$work/err")"
done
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

lintian --fail-on none -I --pedantic "$deb" >"$work/lintian" 2>&1 || fail "lintian did not run: $(cat "$work/lintian")"
accepted="$(sed -n 's/^\([^#]*[^#[:space:]]\)[[:space:]]*#.*/\1/p' "$(dirname "$0")/lintian-accepted")"
tags=""
while IFS= read -r line; do
  finding="${line#*: kestu-antemortem: }"
  while IFS= read -r entry; do
    [ -z "$entry" ] || [ "${finding#"$entry"}" = "$finding" ] || continue 2
  done <<<"$accepted"
  tags+="$line; "
done < <(grep -E '^[EWIPXCO]: ' "$work/lintian" || true)
[ -z "$tags" ] || fail "lintian reports: $tags"
echo "package test: $(basename "$deb") ($(du -k "$deb" | cut -f1) KiB, $pages pages rendered, $checked libraries checked against Depends): 1 passed, 0 failed"
