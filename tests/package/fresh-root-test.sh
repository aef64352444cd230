#!/usr/bin/env bash
# The Debian package on a fresh machine, as a plant's IT installs it: a clean Debian root made with
# debootstrap from the mirror (kept in BUILD_DIR/fresh-root/base for the next run of this build
# folder, nowhere else), where apt installs the package with what it depends on; there a demo host
# database is made, a day rendered and its document checked with qpdf --check, and the
# PostgreSQL client is found. Then apt upgrades to a package whose merge component changed, and
# the next render replaces the copy in the component folder; then apt purges the package and
# nothing of it is left in the root.
#
# Needs root (chroot, mounts), debootstrap and the network to a Debian mirror; without them it
# fails, it never skips.
#   fresh-root-test.sh BUILD_DIR
# KESTU_DEBIAN_MIRROR picks the mirror (default: http://deb.debian.org/debian).
set -euo pipefail
build="$(cd "$1" && pwd)"
top="$build/fresh-root"
base="$top/base"
root="$top/root"
work="$top/work"
mirror="${KESTU_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
fail() { echo "fresh-root test: $*" >&2; exit 1; }
started=$SECONDS

[ "$(id -u)" = 0 ] || fail "must run as root (it makes a Debian root with debootstrap and chroots into it)"
command -v debootstrap >/dev/null || fail "debootstrap is not installed (scripts/install-deps.sh thorough)"
suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$suite" ] || fail "this machine's Debian release has no code name in /etc/os-release"

# Everything mounted inside the root is let go, however the test ends; the root is removed only
# when nothing is mounted in it any more (and never across a file-system boundary).
unmount_all() {
  local mounted
  for _ in 1 2 3; do
    mounted="$(findmnt -rn -o TARGET | grep -F "$root/" | sort -r || true)"
    [ -n "$mounted" ] || return 0
    while IFS= read -r target; do umount "$target" 2>/dev/null || umount -l "$target" || true; done <<<"$mounted"
  done
  [ -z "$(findmnt -rn -o TARGET | grep -F "$root/" || true)" ]
}
clean_up() {
  if unmount_all; then
    rm -rf --one-file-system "$root" "$work"
  else
    echo "fresh-root test: $root still has mounts; it is left in place" >&2
  fi
}
trap clean_up EXIT
clean_up
mkdir -p "$top" "$work"

# The clean root, made once per build folder.
if [ ! -f "$base/.complete" ]; then
  rm -rf --one-file-system "$base"
  t=$SECONDS
  debootstrap --variant=minbase "$suite" "$base" "$mirror" >"$top/debootstrap.log" 2>&1 ||
    { tail -20 "$top/debootstrap.log" >&2; fail "debootstrap of $suite from $mirror failed"; }
  echo "fresh-root test: debootstrap $suite took $((SECONDS - t)) s"
  touch "$base/.complete"
fi
cp -a "$base" "$root"

# The package, and the same package with a changed merge component as the next version.
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack failed"; }
deb="$(ls "$work"/package/kestu-antemortem_*.deb)"
version="$(dpkg-deb --field "$deb" Version)"
dpkg-deb -R "$deb" "$work/next"
component=usr/lib/kestu-antemortem/bin/PDFSplitMerge.DLL
printf 'next build\n' >"$work/marker"
objcopy --add-section .kestu_next="$work/marker" "$work/next/$component"
sed -i "s/^Version: .*/Version: $version+next1/" "$work/next/DEBIAN/control"
(cd "$work/next" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb --root-owner-group -Zxz -b "$work/next" "$work/kestu-antemortem_${version}+next1.deb" >/dev/null
mkdir -p "$root/tmp/packages"
cp "$deb" "$work/kestu-antemortem_${version}+next1.deb" "$root/tmp/packages/"
cp "$work/next/$component" "$work/next-component"

mount -t proc proc "$root/proc"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
cp /etc/resolv.conf "$root/etc/resolv.conf"
# No service of an installed package is started inside the root.
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
chmod 755 "$root/usr/sbin/policy-rc.d"
inside() {
  chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=/tmp/run DEBIAN_FRONTEND=noninteractive TERM=dumb "$@"
}
installed() { inside dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }

t=$SECONDS
inside apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
! installed libpq5 || fail "the clean root already has libpq5; it cannot show that the package brings it"
inside apt-get install -y -qq --no-install-recommends qpdf >>"$work/apt.log" 2>&1 ||
  { tail -20 "$work/apt.log" >&2; fail "apt-get install qpdf failed"; }
# What the root holds before the package, to compare with after the purge.
inside find / -xdev -path /proc -prune -o -path /tmp -prune -o -print | sort >"$work/before"
# Its Recommends (xdg-utils, which opens documents on a desktop) are left out: the root has none.
inside apt-get install -y -qq --no-install-recommends "/tmp/packages/$(basename "$deb")" >>"$work/apt.log" 2>&1 ||
  { tail -30 "$work/apt.log" >&2; fail "apt-get install of the package failed"; }
for dependency in libpq5 libxlsxwriter4 qt6-qpa-plugins fonts-liberation2; do
  installed "$dependency" || fail "apt did not install $dependency with the package"
done
echo "fresh-root test: apt-get install took $((SECONDS - t)) s"

# A demo database and a rendered day, checked with qpdf, by the installed programs from /usr/bin.
render() {
  inside kestu-antemortem render --db sqlite:/tmp/day/host.db --date 2026-12-01 --summary --no-open \
    --out "/tmp/day/$1.pdf" >"$work/render.out" 2>"$work/render.err" ||
    fail "render ($1): $(cat "$work/render.err")"
  inside qpdf --check "/tmp/day/$1.pdf" >"$work/qpdf.out" 2>&1 ||
    fail "qpdf --check of the $1 document: $(cat "$work/qpdf.out")"
}
mkdir -p "$root/tmp/day"
mkdir -m 700 "$root/tmp/run"
inside kestu-host init-db --db sqlite:/tmp/day/host.db --demo --first-date 2026-12-01 --days 1 >"$work/init.out" 2>&1 ||
  fail "init-db: $(cat "$work/init.out")"
render installed
cmp -s "$root/$component" "$root/var/lib/Quibrane/PDFSplitMerge.DLL" ||
  fail "the component folder does not hold the package's merge component"
# The PostgreSQL client loads: with no server there, the failure is the connection's.
if inside kestu-antemortem render --db 'postgresql:///kestu?host=/nonexistent' --date 2026-12-01 --no-open \
  >"$work/pg.out" 2>&1; then
  fail "a render without a PostgreSQL server succeeded"
fi
! grep -q "Cannot load" "$work/pg.out" || fail "the PostgreSQL client did not load: $(cat "$work/pg.out")"
grep -qi "nonexistent\|connect" "$work/pg.out" || fail "unexpected PostgreSQL failure: $(cat "$work/pg.out")"

# The upgrade ships another component; the next render replaces the installed copy.
inside apt-get install -y -qq --no-install-recommends "/tmp/packages/kestu-antemortem_${version}+next1.deb" >>"$work/apt.log" 2>&1 ||
  { tail -30 "$work/apt.log" >&2; fail "apt-get install of the upgrade failed"; }
[ "$(inside dpkg-query -W -f='${Version}' kestu-antemortem)" = "$version+next1" ] || fail "the upgrade was not installed"
render upgraded
cmp -s "$work/next-component" "$root/var/lib/Quibrane/PDFSplitMerge.DLL" ||
  fail "after the upgrade the component folder still holds the older merge component"
grep -q "/var/lib/Quibrane/PDFSplitMerge.DLL" "$root/var/lib/Quibrane/components.reg" ||
  fail "the refreshed merge component is not registered"

# Purged, nothing of the package is left.
inside apt-get purge -y -qq kestu-antemortem >>"$work/apt.log" 2>&1 ||
  { tail -30 "$work/apt.log" >&2; fail "apt-get purge failed"; }
[ -z "$(inside dpkg-query -W -f='${Status}' kestu-antemortem 2>/dev/null || true)" ] ||
  fail "dpkg still knows the package after the purge"
inside find / -xdev -path /proc -prune -o -path /tmp -prune -o -print | sort >"$work/after"
# What the dependencies brought stays (apt leaves them to autoremove); what else is new is the package's.
new="$(comm -13 "$work/before" "$work/after" | grep -i 'kestu\|quibrane' || true)"
[ -z "$new" ] || fail "left after the purge: $(echo "$new" | head -5 | tr '\n' ' ')"
[ ! -e "$root/var/lib/Quibrane" ] || fail "the purge left /var/lib/Quibrane"

echo "fresh-root test: $(basename "$deb") installed, rendered, upgraded, refreshed and purged on a clean $suite root in $((SECONDS - started)) s: 1 passed, 0 failed"
