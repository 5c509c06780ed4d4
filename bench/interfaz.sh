#!/usr/bin/env bash
# The main job against baselines measured in the same run, for one month and for the year of a
# 1,000,000-movement demo database (company 340), on SQLite and on PostgreSQL:
#   (a) the engine's own shell running the grouped query alone: sqlite3 with the four sorter
#       threads the job allows, rows to a file; psql, rows to /dev/null;
#   (b) on SQLite, sqlite3 as a pure-SQL peer: the grouped query joined to the four lookup
#       tables and formatted with printf into the line layout;
#   zelmor-interfaz writing the interface file, with its peak memory.
# Every file is compared byte for byte with the one the single grouped query gives
# (ZELMOR_AGRUPADO_UNICO=1). PostgreSQL uses the server of ZELMOR_PG_HOST, else a throw-away one
# started here; the demo database is copied into it.
# Times move by a quarter from one minute to the next on a shared machine, so (a), (b) and the
# job run in turn BENCH_RUNS times (default 3) and the medians are compared.
# Usage: bench/interfaz.sh <build-dir> [sqlite|pg]
set -euo pipefail
BUILD_DIR=$(cd "${1:?usage: interfaz.sh <build-dir> [sqlite|pg]}" && pwd)
ONLY=${2:-}
BIN=$BUILD_DIR/bin
OUT=$(mktemp -d)
cd "$(dirname "$0")/.."
ROOT=$PWD
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
cleanup() { rm -rf "$OUT"; pg_stop; }
trap cleanup EXIT
DB=$(bench_demo_1m "$BUILD_DIR")

GROUPED="SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO,
 OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM(VAL_TRAN) AS VAL_TRAN FROM NM_NCMOV
 WHERE (FEC_PROC >= '%FROM% 00:00:00') AND (FEC_PROC <= '%TO% 00:00:00') AND (COD_EMPR = 340)
 GROUP BY TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO,
 OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN"
PEER="SELECT printf('%s%%%-8.8s%%%12.12s%%%-6.6s%%%-8.8s%%%29.29s%%%015s%%%s%%%08.8s%%%s%%%-30.30s%%%-30.30s%%%08.8s%%%8d%%%07d%%%-8d%%%-30.30s%%%-3.3s%%%-30.30s%%',
 CASE g.TIP_CONT WHEN 'N' THEN 'JN' WHEN 'P' THEN 'JP' ELSE 'JF' END, g.NRO_DOCU, g.CCO_RELA,
 g.COD_CUEN, g.SUB_CUE1, g.CCO_RELA || '.' || g.COD_CUEN || '.' || g.SUB_CUE1, g.VAL_TRAN,
 CASE WHEN g.COD_TREL <> '' THEN 'A' ELSE ' ' END, g.COD_TREL, strftime('%d/%m/%Y', g.FEC_PROC),
 c.NOM_CONC, i.NOM_IPRO, g.COD_TREL, 340, row_number() OVER (), g.COD_CCOS, o.NOM_CCOS,
 g.CAM_RELA, t.NOM_TNOM)
 FROM ($GROUPED) g
 LEFT JOIN NM_CONCE c ON c.COD_EMPR = 340 AND c.COD_CONC = g.COD_CONC
 LEFT JOIN NM_NCIPR i ON i.COD_EMPR = 340 AND i.COD_IPRO = g.COD_IPRO
 LEFT JOIN GN_CCOST o ON o.COD_EMPR = 340 AND o.COD_CCOS = g.COD_CCOS
 LEFT JOIN NM_TNOMI t ON t.COD_EMPR = 340 AND t.COD_TNOM = CAST(g.CAM_RELA AS INTEGER)"

# Runs a command, prints "seconds peak-MB". The files of the runs before are flushed first (not
# timed), so no run waits behind another's writing.
measure() {
  local log=$OUT/time.log
  sync
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.1f\n", $1, $2 / 1024 }' "$log"
}

ratio() { echo "$1 / ($2 + 0.001)" | bc -l; }

RUNS=${BENCH_RUNS:-3}
# The median of "seconds peak-MB" lines, by seconds.
median() { sort -n | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'; }

# The job's file against the single grouped query's file of the same range.
identical() {
  local from=$1 to=$2; shift 2
  ZELMOR_AGRUPADO_UNICO=1 "$BIN/zelmor-interfaz" "$@" --from "$from" --to "$to" --company 340 \
    --output "$OUT/unico.txt" --quiet >/dev/null 2>&1
  if cmp -s "$OUT/z.txt" "$OUT/unico.txt"; then echo "identical"; else echo "DIFFERENT"; fi
}

# run_range <engine> <label> <from> <to> <job options...>
run_range() {
  local engine=$1 label=$2 from=$3 to=$4; shift 4
  local grouped=${GROUPED//%FROM%/$from}; grouped=${grouped//%TO%/$to}
  local peer=${PEER//%FROM%/$from}; peer=${peer//%TO%/$to}
  local ta ma tb mb tz mz peer_text="" i
  : > "$OUT/a.runs"; : > "$OUT/b.runs"; : > "$OUT/z.runs"
  for ((i = 0; i < RUNS; i++)); do
    if [ "$engine" = sqlite ]; then
      measure sh -c "sqlite3 -cmd 'PRAGMA threads=4' '$DB' \"$grouped\" > '$OUT/a.txt'" >> "$OUT/a.runs"
      measure sh -c "sqlite3 '$DB' \"$peer\" > '$OUT/b.txt'" >> "$OUT/b.runs"
    else
      measure psql -X -q -h "$PGH" -p "$PGP" -U "$PGU" -d zelmor_bench -c "$grouped" -o /dev/null >> "$OUT/a.runs"
    fi
    measure "$BIN/zelmor-interfaz" "$@" --from "$from" --to "$to" --company 340 \
      --output "$OUT/z.txt" --quiet >> "$OUT/z.runs"
  done
  read -r ta ma < <(median < "$OUT/a.runs")
  read -r tz mz < <(median < "$OUT/z.runs")
  [ "$engine" = sqlite ] && read -r tb mb < <(median < "$OUT/b.runs")
  [ "$engine" = sqlite ] && peer_text=$(printf ' | (b) SQL peer %6.2fs, job %.2fx of it' "$tb" "$(ratio "$tz" "$tb")")
  local rows; rows=$(wc -l < "$OUT/z.txt")
  printf '%-6s %-5s groups %7d | (a) %6.2fs %6.1f MB | zelmor-interfaz %6.2fs %6.1f MB | %.2fx of (a)%s | %s (medians of %d)\n' \
    "$engine" "$label" "$rows" "$ta" "$ma" "$tz" "$mz" "$(ratio "$tz" "$ta")" "$peer_text" \
    "$(identical "$from" "$to" "$@")" "$RUNS"
}

if [ "$ONLY" != pg ]; then
  run_range sqlite month 2026-01-01 2026-01-31 --database "$DB"
  run_range sqlite year 2026-01-01 2026-12-31 --database "$DB"
fi
[ "$ONLY" = sqlite ] && exit 0

bench_pg
[ -n "${ZELMOR_PG_HOST:-}" ] || { echo "pg     no PostgreSQL server: skipped"; exit 0; }
PGH=$ZELMOR_PG_HOST PGP=${ZELMOR_PG_PORT:-5432} PGU=${ZELMOR_PG_USER:-postgres}
export PGOPTIONS="-c client_min_messages=warning"
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h "$PGH" -p "$PGP" -U "$PGU")
"${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS zelmor_bench" -c "CREATE DATABASE zelmor_bench" >/dev/null
"${PSQL[@]}" -d zelmor_bench -f "$ROOT/db/schema-postgresql.sql" >/dev/null
# Every table of the demo, column by column as the server's schema names them (binary columns,
# the company logo, stay empty).
for table in GN_EMPRE NM_CONCE NM_NCIPR GN_CCOST NM_TNOMI NM_NCMOV gn_paise gn_divip; do
  cols=$("${PSQL[@]}" -d zelmor_bench -At -c "SELECT string_agg(column_name, ',' ORDER BY ordinal_position)
    FROM information_schema.columns WHERE table_name = lower('$table') AND data_type <> 'bytea'")
  sqlite3 -csv "$DB" "SELECT $cols FROM $table" \
    | "${PSQL[@]}" -d zelmor_bench -c "\\copy $table ($cols) FROM STDIN WITH (FORMAT csv)" >/dev/null
done
"${PSQL[@]}" -d zelmor_bench -c "ANALYZE" >/dev/null
cat > "$OUT/zelmor.ini" <<INI
[Alias:BENCH]
DriverID=PG
SERVER=$PGH
PORT=$PGP
DATABASE=zelmor_bench
USER_NAME=$PGU
INI
run_range pg month 2026-01-01 2026-01-31 --config "$OUT/zelmor.ini" --alias BENCH
run_range pg year 2026-01-01 2026-12-31 --config "$OUT/zelmor.ini" --alias BENCH
