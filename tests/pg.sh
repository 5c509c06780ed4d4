# SPDX-License-Identifier: Apache-2.0
# Starts a throw-away PostgreSQL server on a unix socket in a temporary folder for the tests,
# and stops it again. Sourced by ./run; tests find it through ZELMOR_PG_HOST / ZELMOR_PG_PORT
# and skip (saying so) where it is not set.

pg_bindir() { ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1; }

# Runs a server command as postgres when we are root (initdb and postgres refuse root), from
# the server's own folder: the caller's may be a private temporary folder postgres cannot enter.
pg_as() {
  if [ "$(id -u)" -eq 0 ]; then
    (cd "$PG_TMP" && runuser -u postgres -- "$@")
  else
    "$@"
  fi
}

pg_start() {
  local bin; bin=$(pg_bindir)
  if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
    echo "PostgreSQL is not installed: the PostgreSQL tests will be skipped." >&2
    return 0
  fi
  PG_TMP=$(mktemp -d /tmp/zelmor-pg.XXXXXX)
  if [ "$(id -u)" -eq 0 ]; then chown postgres: "$PG_TMP"; fi
  pg_as "$bin/initdb" -D "$PG_TMP/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >"$PG_TMP/initdb.log" 2>&1 || {
    echo "initdb failed; PostgreSQL tests will be skipped:" >&2; tail -5 "$PG_TMP/initdb.log" >&2; return 0; }
  local port=55432
  pg_as "$bin/pg_ctl" -D "$PG_TMP/data" -l "$PG_TMP/server.log" -w \
    -o "-k $PG_TMP -p $port -c listen_addresses='' -c fsync=off -c full_page_writes=off" start >/dev/null || {
    echo "PostgreSQL did not start; its tests will be skipped:" >&2; tail -5 "$PG_TMP/server.log" >&2; return 0; }
  export ZELMOR_PG_HOST=$PG_TMP ZELMOR_PG_PORT=$port ZELMOR_PG_USER=postgres
}

pg_stop() {
  [ -n "${PG_TMP:-}" ] || return 0
  local bin; bin=$(pg_bindir)
  pg_as "$bin/pg_ctl" -D "$PG_TMP/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$PG_TMP"
}
