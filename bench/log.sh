#!/usr/bin/env bash
# The error log's write paths on a SQLite file and on PostgreSQL (the test server, started here
# when ZELMOR_PG_HOST is not set): 10,000 GrabarLog entries of 200 characters, each under its
# own thread number so that each inserts, written directly (count, then insert) and through the
# cache (batches of 50, one transaction each); the ratio direct/cached; and 2,000 appends to one
# row, whose text grows with each.
# Usage: bench/log.sh <build-dir> [entries] [length] [appends]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "${1:?usage: log.sh <build-dir>}" && pwd)
ENTRIES=${2:-10000} LENGTH=${3:-200} APPENDS=${4:-2000}
BENCH="$BUILD_DIR/bin/log_bench"
[ -x "$BENCH" ] || cmake --build "$BUILD_DIR" --target log_bench >/dev/null
cd "$(dirname "$0")/.."

report() {
  awk '{
    for (i = 1; i <= NF; i++) { split($i, kv, "="); v[kv[1]] = kv[2] }
    printf "%-10s direct %6.0f/s (%.2fs)  cached %6.0f/s (%.3fs)  ratio %.1f (aim >= 20)  %d appends %.2fs (%.2f ms each)\n",
      v["backend"], v["direct_per_s"], v["direct_s"], v["cached_per_s"], v["cached_s"], v["ratio"],
      v["appends"], v["appends_s"], v["append_ms"] }'
}

"$BENCH" sqlite "$ENTRIES" "$LENGTH" "$APPENDS" | report
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
bench_pg
trap pg_stop EXIT
if [ -n "${ZELMOR_PG_HOST:-}" ]; then
  "$BENCH" pg "$ENTRIES" "$LENGTH" "$APPENDS" | report
else
  echo "PostgreSQL   not available: skipped"
fi
