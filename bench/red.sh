#!/usr/bin/env bash
# The network road against "LOCAL", measured in the same run, on SQLite:
#   (1) the year's interface file of the 1,000,000-movement demo database (company 340) through
#       zelmor-appserver on loopback (TLS) against the same file through "LOCAL" (aim: at most
#       1.25x), both files compared byte for byte; medians of BENCH_RUNS (default 3);
#   (2) a load run: BENCH_RED_CLIENTS clients (default 50) at once, each opening the month's
#       movement query 20 times and calling DiviPol 100 times, on a demo database of
#       BENCH_RED_MOVS movements (default 100000): calls per second, p50 and p99 latency, every
#       result checked against the LOCAL one, and the server's peak memory.
# Usage: bench/red.sh <build-dir>
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "${1:?usage: red.sh <build-dir>}" && pwd)
BIN=$BUILD_DIR/bin
OUT=$(mktemp -d)
cd "$(dirname "$0")/.."
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
SERVER_PID=
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$OUT"; }
trap cleanup EXIT
[ -x "$BIN/zelmor-appserver" ] && [ -x "$BIN/red_carga" ] || { echo "red    not built: skipped"; exit 0; }
DB=$(bench_demo_1m "$BUILD_DIR")

openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=localhost \
  -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" -keyout "$OUT/clave.pem" \
  -out "$OUT/cert.pem" 2>/dev/null
printf '[ServidorAplicacion]\nCertificadoCA=cert.pem\n' > "$OUT/estacion.ini"
export ZELMOR_PASSWORD=bench-secreto
# The runs' history (the overlap check and its record) in a folder of the bench's own: the
# user's history would grow with every bench run and weigh on both roads alike.
export XDG_DATA_HOME=$OUT/datos

# server_ini <file> <database>: the alias ZELMOR on the database, TLS on a free port.
server_ini() {
  printf '[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=%s\n[ServidorAplicacion]\nDireccion=127.0.0.1:0\nCertificado=cert.pem\nClave=clave.pem\nArchivoUsuarios=usuarios\nMaxPorUsuario=16\n' \
    "$2" > "$1"
  echo "$ZELMOR_PASSWORD" | "$BIN/zelmor-appserver" --config "$1" --agregar-usuario bench >/dev/null
}

# start_server <ini>: starts it in the background; sets SERVER_PID and PORT.
start_server() {
  : > "$OUT/server.log"
  "$BIN/zelmor-appserver" --config "$1" 2> "$OUT/server.log" &
  SERVER_PID=$!
  for _ in $(seq 100); do
    PORT=$(grep -o 'escuchando en 127.0.0.1:[0-9]*' "$OUT/server.log" | grep -o '[0-9]*$' || true)
    [ -n "$PORT" ] && return 0
    sleep 0.1
  done
  echo "red    the server did not start:"; cat "$OUT/server.log"; exit 1
}

# Stops the server with SIGTERM; its peak memory (VmHWM, MB) in MEM.
stop_server() {
  MEM=$(awk '/^VmHWM/ { printf "%.1f", $2 / 1024 }' "/proc/$SERVER_PID/status")
  kill -TERM "$SERVER_PID"; wait "$SERVER_PID" 2>/dev/null || true; SERVER_PID=
}

measure() {
  sync
  /usr/bin/time -f "%e" -o "$OUT/time.log" "$@" >/dev/null 2>&1
  cat "$OUT/time.log"
}
median() { sort -n | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'; }

# (1) The year's file.
server_ini "$OUT/anio.ini" "$DB"
start_server "$OUT/anio.ini"
YEAR=(--from 2026-01-01 --to 2026-12-31 --company 340 --quiet)
: > "$OUT/local.runs"; : > "$OUT/red.runs"
for ((i = 0; i < ${BENCH_RUNS:-3}; i++)); do
  measure "$BIN/zelmor-interfaz" --config "$OUT/anio.ini" "${YEAR[@]}" --output "$OUT/local.txt" >> "$OUT/local.runs"
  measure "$BIN/zelmor-interfaz" --server "127.0.0.1:$PORT" --user bench --alias ZELMOR \
    --config "$OUT/estacion.ini" "${YEAR[@]}" --output "$OUT/red.txt" >> "$OUT/red.runs"
done
stop_server
TL=$(median < "$OUT/local.runs"); TR=$(median < "$OUT/red.runs")
SAME=DIFFERENT; cmp -s "$OUT/local.txt" "$OUT/red.txt" && SAME=identical
printf 'red    year  LOCAL %6.2fs | zelmor-appserver %6.2fs, %.2fx of LOCAL (aim 1.25x) | server peak %s MB | %s (medians of %d)\n' \
  "$TL" "$TR" "$(echo "$TR / ($TL + 0.001)" | bc -l)" "$MEM" "$SAME" "${BENCH_RUNS:-3}"

# (2) The load run.
"$BIN/zelmor-demo-db" --output "$OUT/carga.sqlite" --movements "${BENCH_RED_MOVS:-100000}" --year 2026 >/dev/null
server_ini "$OUT/carga.ini" "$OUT/carga.sqlite"
start_server "$OUT/carga.ini"
set +e
RESULT=$("$BIN/red_carga" "$OUT/carga.ini" "127.0.0.1:$PORT" "$OUT/estacion.ini" bench \
  "${BENCH_RED_CLIENTS:-50}" 20 100)
RC=$?
set -e
stop_server
printf 'red    load  %s | server peak %s MB\n' "$RESULT" "$MEM"
exit $RC
