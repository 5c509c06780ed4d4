#!/usr/bin/env bash
# GenerarRMT draws per second, one session and eight at once, on SQLite (the default rollback
# journal with full sync, and WAL with synchronous NORMAL) and on PostgreSQL, each against the
# bare counter update of the same run. PostgreSQL uses the server of ZELMOR_PG_HOST, else a
# throw-away one started here.
# Usage: bench/secuencia.sh <build-dir> [draws]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "${1:?usage: secuencia.sh <build-dir>}" && pwd)
DRAWS=${2:-2000}
BENCH="$BUILD_DIR/bin/secuencia_bench"
[ -x "$BENCH" ] || cmake --build "$BUILD_DIR" --target secuencia_bench >/dev/null
cd "$(dirname "$0")/.."
# Full sync costs a disk flush per draw: fewer draws keep the run short.
"$BENCH" sqlite $((DRAWS / 10))
"$BENCH" sqlite-wal "$DRAWS"
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
bench_pg
trap pg_stop EXIT
"$BENCH" pg "$DRAWS"
