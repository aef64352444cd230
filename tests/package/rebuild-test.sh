#!/usr/bin/env bash
# Two builds of one commit give one package: the sources, copied to another path and given other
# file times, are built afresh (no compiler cache) with the build tree's compiler, type and speed
# settings, and packed; the package has the same bytes as the build tree's. On a difference the
# files that differ are named.
#   rebuild-test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
fail() { echo "rebuild test: $*" >&2; exit 1; }
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source="$(setting CMAKE_HOME_DIRECTORY)"
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || fail "$source is not a git checkout"
work="$(mktemp -d /tmp/kestu-second-build.XXXXXX)"
trap 'rm -rf "$work"' EXIT

# The checkout as it stands (tracked files and new ones not ignored), every file a day older.
mkdir "$work/tree"
(cd "$source" && git ls-files -z -co --exclude-standard | tar --null -T - --ignore-failed-read -cf - 2>/dev/null) |
  tar -xf - -C "$work/tree"
find "$work/tree" -exec touch -h -d '-1 day' {} +

cmake -S "$work/tree" -B "$work/tree/build" -G Ninja \
  -DCMAKE_BUILD_TYPE="$(setting CMAKE_BUILD_TYPE)" \
  -DCMAKE_C_COMPILER="$(setting CMAKE_C_COMPILER)" -DCMAKE_CXX_COMPILER="$(setting CMAKE_CXX_COMPILER)" \
  -DKESTU_PCH="$(setting KESTU_PCH)" -DKESTU_UNITY="$(setting KESTU_UNITY)" \
  -DKESTU_BUILD_TESTS=OFF -DKESTU_BUILD_BENCH=OFF >"$work/configure.log" ||
  { cat "$work/configure.log"; fail "the second configuration failed"; }
CCACHE_DISABLE=1 cmake --build "$work/tree/build" -j"$(nproc)" >"$work/build.log" ||
  { tail -50 "$work/build.log"; fail "the second build failed"; }

pack() { (cd "$1" && env -u SOURCE_DATE_EPOCH cpack -G DEB -B "$2" >"$2.log") || { cat "$2.log"; fail "cpack failed in $1"; }; }
pack "$build" "$work/first"
pack "$work/tree/build" "$work/second"
first="$(ls "$work"/first/*.deb)"
second="$(ls "$work"/second/*.deb)"
if ! cmp -s "$first" "$second"; then
  dpkg-deb -R "$first" "$work/first-root"
  dpkg-deb -R "$second" "$work/second-root"
  differ="$(cd "$work" && diff -rq first-root second-root | sed "s|$work/||g" || true)"
  fail "two builds of one commit give different packages: ${differ:-the archives differ, not the files}"
fi
echo "two builds give the same package: $(sha256sum "$first" | cut -d' ' -f1)"
