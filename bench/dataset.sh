#!/usr/bin/env bash
# Opening the movement query through the "LOCAL" application server against the sqlite3 shell
# writing the same rows to a file, for one month (~83,000 rows) and one year (1,000,000 rows) of
# a demo database. Prints the times, their ratio, bytes per row and peak memory.
# Usage: bench/dataset.sh <build-dir>
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "${1:?usage: dataset.sh <build-dir>}" && pwd)
BENCH="$BUILD_DIR/bin/dataset_bench"
DATA="$BUILD_DIR/bench-data"
RUNS=${RUNS:-3}
command -v sqlite3 >/dev/null || { echo "sqlite3 is not installed; skipping the dataset benchmark"; exit 0; }
[ -x "$BENCH" ] || cmake --build "$BUILD_DIR" --target dataset_bench >/dev/null
# shellcheck source=bench/lib/comun.sh
source "$(dirname "$0")/lib/comun.sh"
DB=$(bench_demo_1m "$BUILD_DIR")

COLUMNS="TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA"

# Best wall time of $RUNS runs of the sqlite3 shell listing the rows into a file.
sqlite_best() {
  local from=$1 to=$2 best="" t
  for _ in $(seq "$RUNS"); do
    t=$( { /usr/bin/time -f "%e" sqlite3 "$DB" \
      "SELECT $COLUMNS FROM NM_NCMOV WHERE (FEC_PROC >= '$from') AND (FEC_PROC <= '$to')" \
      > "$DATA/sqlite-out.txt"; } 2>&1 )
    if [ -z "$best" ] || awk "BEGIN{exit !($t < $best)}"; then best=$t; fi
  done
  echo "$best"
}

run_case() {
  local name=$1 from=$2 to=$3
  local base ours open rows bpr rss
  base=$(sqlite_best "$from" "$to")
  ours=$("$BENCH" "$DB" "$from" "$to" "$RUNS")
  open=$(sed -E 's/.*open_s=([0-9.]+).*/\1/' <<<"$ours")
  rows=$(sed -E 's/.*rows=([0-9]+).*/\1/' <<<"$ours")
  bpr=$(sed -E 's/.*bytes_per_row=([0-9.]+).*/\1/' <<<"$ours")
  rss=$(sed -E 's/.*peak_rss_kb=([0-9]+).*/\1/' <<<"$ours")
  awk -v n="$name" -v r="$rows" -v o="$open" -v b="$base" -v bpr="$bpr" -v rss="$rss" 'BEGIN {
    printf "%-6s rows=%-8d open+fetch=%.3fs sqlite3=%.3fs ratio=%.2f (target < 2) rows=%.0f B/row (target < 400) peak RSS=%.1f MiB (%.0f B/row)\n",
      n, r, o, b, (b > 0 ? o / b : 0), bpr, rss / 1024, (r > 0 ? rss * 1024 / r : 0) }'
}

run_case month "2026-01-01 00:00:00" "2026-01-31 23:59:59"
run_case year "2026-01-01 00:00:00" "2026-12-31 23:59:59"
