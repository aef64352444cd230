#!/usr/bin/env bash
# Starts or removes the throw-away PostgreSQL cluster of the test suite.
#   pg-cluster.sh start STATEFILE   creates and starts a cluster on a free port, writes its URL
#   pg-cluster.sh stop STATEFILE    stops and drops it
# The suite connects over the local socket with peer authentication, as a superuser role named
# after the user running the tests.
set -euo pipefail

action=$1
state=$2
version=15
as_postgres() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$1"; else sudo -u postgres sh -c "$1"; fi; }
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

case "$action" in
start)
  name="kestu_test_$$"
  port=""
  for p in $(seq 55432 55531); do
    if ! (ss -ltnH 2>/dev/null || true) | grep -q ":$p\b" && ! pg_lsclusters -h 2>/dev/null | awk '{print $3}' | grep -qx "$p"; then
      port=$p
      break
    fi
  done
  [ -n "$port" ] || { echo "no free port for the test cluster" >&2; exit 1; }
  # UTF-8 text whatever the caller's locale: upper() and lower() of accented letters depend on it.
  as_root pg_createcluster "$version" "$name" -p "$port" --locale C.UTF-8 --encoding UTF8 --start \
    -- --auth-local=peer >/dev/null
  user=$(id -un)
  as_postgres "psql -q -p $port -c \"CREATE ROLE \\\"$user\\\" SUPERUSER LOGIN\"" 2>/dev/null || true
  printf '%s %s postgresql:///postgres?host=/var/run/postgresql&port=%s\n' "$name" "$port" "$port" > "$state"
  echo "test cluster $name on port $port"
  ;;
stop)
  [ -f "$state" ] || exit 0
  read -r name port url < "$state"
  as_root pg_dropcluster "$version" "$name" --stop || true
  rm -f "$state"
  echo "test cluster $name removed"
  ;;
*)
  echo "usage: $0 start|stop STATEFILE" >&2
  exit 2
  ;;
esac
