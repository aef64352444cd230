#!/usr/bin/env bash
# Installs the Debian packages one kind of work needs, and only those that are missing:
#   install-deps.sh [GROUP]...
#     build     building and running the library, the host and the tools (the default; OpenSSL
#               signs the documents); the hardened build takes its flags from dpkg-buildflags (dpkg-dev)
#     test      the test suite: build, plus the PostgreSQL server, GoogleTest, the PDF and
#               workbook readers the tests check documents with (poppler's, mupdf's and
#               Ghostscript's text extraction among them; pdfsig with certutil's NSS store and the
#               openssl command for the signature, which also makes the test certificates), ss (the
#               test cluster looks for
#               a free port with it), setfacl, the SOAP client (python3-zeep) and xmllint that
#               read the contracts' service descriptions, a virtual display with a window
#               manager and xdotool for the tests that drive the windows as a person does, and
#               pgbouncer for the tests and the load test behind a connection pooler
#     thorough  the thorough checks: test, plus clang and its sanitizer runtime, the package tools
#               (lintian, man to check the manual pages, debootstrap for the fresh-root install)
#     bench     the benchmarks: build, plus the PostgreSQL server and the scripted peer's Python
set -euo pipefail

build=(
  g++ cmake ninja-build pkg-config dpkg-dev
  qt6-base-dev libgl-dev libxcb1-dev qt6-translations-l10n
  libharfbuzz-dev libfontconfig-dev zlib1g-dev
  libsqlite3-dev libpq-dev libqpdf-dev libxlsxwriter-dev libssl-dev
  fonts-liberation2 fonts-dejavu-core
  xdg-utils colord-data
)
test=(postgresql iproute2 libgtest-dev libgmock-dev poppler-utils mupdf-tools ghostscript qpdf unzip acl
  python3-zeep libxml2-utils python3-pikepdf python3-openpyxl openssl libnss3-tools
  xvfb openbox xdotool x11-utils pgbouncer)
thorough=(clang libclang-rt-dev dpkg-dev file lintian man-db debootstrap)
bench=(postgresql iproute2 poppler-utils qpdf python3-reportlab python3-psycopg2)

[ $# -gt 0 ] || set -- build
packages=()
for group in "$@"; do
  case "$group" in
  build) packages+=("${build[@]}") ;;
  test) packages+=("${build[@]}" "${test[@]}") ;;
  thorough) packages+=("${build[@]}" "${test[@]}" "${thorough[@]}") ;;
  bench) packages+=("${build[@]}" "${bench[@]}") ;;
  *)
    echo "install-deps.sh: unknown group $group (build, test, thorough or bench)" >&2
    exit 2
    ;;
  esac
done

missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
