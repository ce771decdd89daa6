#!/usr/bin/env bash
# A private PostgreSQL server for the tests: a cluster in FOLDER that listens only on a Unix
# socket in that folder, with trust authentication there and no TCP port at all.
#   pg-test-server.sh start FOLDER   prints the CONNINFO of its database "talvorn"
#   pg-test-server.sh stop FOLDER    stops it and removes the folder
#   pg-test-server.sh pause FOLDER   stops it as a crash or a restart would (fast), keeping it
#   pg-test-server.sh resume FOLDER  starts a paused server again
# The server refuses to run as root: run as root, the cluster belongs to the user "postgres".
# With PG_TEST_PORT set it listens on that port of 127.0.0.1 as well (trust there too), for the
# Windows build under Wine, whose libpq has no Unix sockets.
set -euo pipefail
action=${1:?start or stop}
folder=${2:?folder}
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "PostgreSQL is not installed (scripts/setup.sh)" >&2; exit 1; }
owner() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}
listen=""
if [ -n "${PG_TEST_PORT:-}" ]; then
  listen="127.0.0.1 -p $PG_TEST_PORT"
  export PGPORT=$PG_TEST_PORT
fi
run_server() {
  # A throwaway cluster: no fsync, so the tests do not wait for the disk.
  owner "$bin/pg_ctl" -D "$folder/data" -l "$folder/server.log" -w -t 60 \
    -o "-k $folder -c listen_addresses=$listen -c fsync=off -c max_connections=200" start >/dev/null \
    || { cat "$folder/server.log" >&2; exit 1; }
}
case "$action" in
  start)
    mkdir -p "$folder"
    chmod 755 "$folder"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$folder"
    # The C locale compares and lower-cases ASCII only, as SQLite's NOCASE does.
    owner "$bin/initdb" -D "$folder/data" -U talvorn -A trust -E UTF8 --locale=C \
      >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
    [ -z "${PG_TEST_PORT:-}" ] ||
      echo "host all all 127.0.0.1/32 trust" | owner tee -a "$folder/data/pg_hba.conf" >/dev/null
    run_server
    owner "$bin/psql" -q -h "$folder" -U talvorn -d postgres -c "CREATE DATABASE talvorn" >/dev/null
    owner "$bin/psql" -q -h "$folder" -U talvorn -d talvorn -c "CREATE EXTENSION citext" >/dev/null
    if [ -n "${PG_TEST_PORT:-}" ]; then
      echo "host=127.0.0.1 port=$PG_TEST_PORT user=talvorn dbname=talvorn"
    else
      echo "host=$folder user=talvorn dbname=talvorn"
    fi
    ;;
  pause)
    owner "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null
    ;;
  resume)
    run_server
    ;;
  stop)
    if [ -d "$folder/data" ]; then
      owner "$bin/pg_ctl" -D "$folder/data" -m fast -w stop >/dev/null 2>&1 || true
    fi
    rm -rf "$folder"
    ;;
  *)
    echo "usage: $0 start|stop|pause|resume FOLDER" >&2
    exit 2
    ;;
esac
