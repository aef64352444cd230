# Shared by the tests of a plant's central server: the suite's cluster, a host database on it,
# and the private folders of one workstation. Sourced with BUILD set to the build folder.
set -euo pipefail

state="$BUILD/tests/pg-cluster.state"
[ -f "$state" ] || { echo "the PostgreSQL test cluster is not running (no $state); run through ctest" >&2; exit 1; }
read -r cluster port admin_url < "$state"
host_bin="$BUILD/bin/kestu-host"
render_bin="$BUILD/bin/kestu-antemortem"
as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
as_postgres() { if [ "$(id -u)" -eq 0 ]; then su postgres -s /bin/sh -c "$1"; else sudo -u postgres sh -c "$1"; fi; }

work=$(mktemp -d)
database="kestu_plant_$$"
url="postgresql:///$database?host=/var/run/postgresql&port=$port"
psql_admin() { psql -qAt -d "$admin_url" "$@"; }
stop_poolers() {
  [ -n "${pooler_pids:-}" ] || return 0
  kill $pooler_pids 2>/dev/null || true
  sleep 0.5
  kill -KILL $pooler_pids 2>/dev/null || true
  pooler_pids=
}
cleanup() {
  stop_poolers
  psql_admin -c "DROP DATABASE IF EXISTS $database WITH (FORCE)" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

# A host database with demo data (days from 2026-12-01).
make_host_database() {
  psql_admin -c "CREATE DATABASE $database" >/dev/null
  "$host_bin" init-db --db "$url" --demo --first-date 2026-12-01 --days "${1:-3}" >/dev/null
}

# The environment of workstation N: its own private folders, no installation settings.
workstation_env() {
  local dir="$work/ws$1"
  mkdir -p "$dir/run" "$dir/common"
  chmod 700 "$dir/run"
  echo "XDG_RUNTIME_DIR=$dir/run KESTU_COMMON_APPDATA=$dir/common KESTU_SETTINGS=$dir/none.ini QT_QPA_PLATFORM=offscreen"
}

# Starts pgbouncer in front of the database (MODE, POOL SIZE, PORT) and sets pooler_url; the login
# is postgres when run as root (pgbouncer will not run as root), else the user's own role.
start_pooler() {
  local mode=$1 size=$2 listen=$3 login dir="$work/pgbouncer-$1"
  mkdir -p "$dir" && chmod 755 "$work" "$dir"
  if [ "$(id -u)" -eq 0 ]; then login=postgres; else login=$(id -un); fi
  printf '"%s" ""\n' "$login" > "$dir/users.txt"
  cat > "$dir/pgbouncer.ini" <<INI
[databases]
$database = host=/var/run/postgresql port=$port dbname=$database
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $listen
unix_socket_dir =
auth_type = trust
auth_file = $dir/users.txt
pool_mode = $mode
default_pool_size = $size
max_client_conn = 200
ignore_startup_parameters = extra_float_digits
INI
  if [ "$(id -u)" -eq 0 ]; then pgbouncer -u postgres "$dir/pgbouncer.ini" > "$dir/log" 2>&1 &
  else pgbouncer "$dir/pgbouncer.ini" > "$dir/log" 2>&1 & fi
  pooler_pids="${pooler_pids:-} $!"
  for _ in $(seq 50); do grep -q "process up" "$dir/log" && break; sleep 0.1; done
  grep -q "process up" "$dir/log" || { cat "$dir/log" >&2; return 1; }
  pooler_url="postgresql://$login@127.0.0.1:$listen/$database"
}
