#!/usr/bin/env bash
# The main job against baselines measured in the same run, for one month and for the year of
# demo databases of 250,000, 1,000,000 and 4,000,000 movements (company 340; BENCH_SIZES sets
# the sizes), on SQLite and on PostgreSQL:
#   (a) the engine's own shell running the grouped query alone: sqlite3 with the four sorter
#       threads the job allows, rows to a file; psql, rows to /dev/null;
#   (b) the fastest whole export the engine offers: on SQLite a pure-SQL export whose file is
#       the job's (the per-code numbering with row_number() OVER (PARTITION BY ...), every field
#       cut and padded on the job's sides, converted to the job's code page); on PostgreSQL
#       psql -c "COPY (grouped query) TO STDOUT" > /dev/null;
#   zelmor-interfaz writing the interface file, with its peak memory.
# Checked byte for byte: the job's file against the single grouped query's
# (ZELMOR_AGRUPADO_UNICO=1), and on SQLite the peer's file against the job's.
# PostgreSQL uses the server of ZELMOR_PG_HOST, else a throw-away one started here; each demo
# database is copied into it. The demo databases are made once and kept in <build>/bench-data.
# Times move by a quarter from one minute to the next on a shared machine, so (a), (b) and the
# job run in turn BENCH_RUNS times (default 3; the SQLite peer, which takes longest,
# BENCH_PEER_RUNS times, default 1) and the medians are compared.
# Usage: bench/interfaz.sh <build-dir> [sqlite|pg]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
# The job's amounts take the suite's own regional settings (es_CO: a decimal comma) when the
# environment names none, as under cron; the peer writes the same.
unset LANG LC_ALL LC_NUMERIC
BUILD_DIR=$(cd "${1:?usage: interfaz.sh <build-dir> [sqlite|pg]}" && pwd)
ONLY=${2:-}
BIN=$BUILD_DIR/bin
OUT=$(mktemp -d)
# The runs' history goes with the bench, not into the user's own.
export XDG_DATA_HOME=$OUT/datos
cd "$(dirname "$0")/.."
ROOT=$PWD
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
cleanup() { rm -rf "$OUT"; pg_stop; }
trap cleanup EXIT
SIZES=${BENCH_SIZES:-250000 1000000 4000000}
RUNS=${BENCH_RUNS:-3}
PEER_RUNS=${BENCH_PEER_RUNS:-1}
CRLF=$'\r\n'

COLUMNS="TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA,
 NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN"
GROUPED="SELECT $COLUMNS, SUM(VAL_TRAN) AS VAL_TRAN FROM NM_NCMOV
 WHERE (FEC_PROC >= '%FROM% 00:00:00') AND (FEC_PROC <= '%TO% 00:00:00') AND (COD_EMPR = 340)
 GROUP BY $COLUMNS"
# The job's file in SQL: the grouped rows in the grouped query's order (SQLite's GROUP BY sorts
# by the grouping columns), the document code, the line number within the code, the four names,
# and the nineteen fields each followed by "%".
pad() { printf "'%*s'" "$1" ""; }
SP30=$(pad 30)
PEER="WITH g AS ($GROUPED),
c AS (SELECT g.*, CASE g.TIP_CONT
        WHEN 'N' THEN CASE g.COD_IPRO WHEN 1 THEN 'JS' WHEN 2 THEN 'JN'
                      ELSE substr(coalesce(g.OBS_ERVA, ''), 1, 2) END
        WHEN 'S' THEN 'JF' WHEN 'A' THEN 'JF' WHEN 'P' THEN 'JP' END AS DOC FROM g),
n AS (SELECT c.*, row_number() OVER (PARTITION BY upper(DOC) ORDER BY $COLUMNS) AS NUM
      FROM c WHERE DOC IS NOT NULL)
SELECT DOC || '%'
 || substr(coalesce(NRO_DOCU, '') || '00000000', 1, 8) || '%'
 || substr($(pad 12) || coalesce(CCO_RELA, ''), -12) || '%'
 || substr(coalesce(COD_CUEN, '') || $(pad 6), 1, 6) || '%'
 || substr(coalesce(SUB_CUE1, '') || $(pad 8), 1, 8) || '%'
 || substr($(pad 29) || coalesce(CCO_RELA, '') || '.' || coalesce(COD_CUEN, '') || '.'
           || coalesce(SUB_CUE1, ''), -29) || '%'
 || substr('000000000000000' || replace(printf('%.15g', VAL_TRAN), '.', ',')
           || CASE WHEN NAT_TRAN = 'D' THEN '' ELSE '-' END, -15) || '%'
 || CASE WHEN coalesce(COD_TREL, '') <> '' THEN 'A' ELSE ' ' END || '%'
 || substr('00000000' || coalesce(COD_TREL, ''), -8) || '%'
 || strftime('%d/%m/%Y', FEC_PROC) || '%'
 || substr(coalesce(k.NOM_CONC, '') || $SP30, 1, 30) || '%'
 || substr(coalesce(i.NOM_IPRO, '') || $SP30, 1, 30) || '%'
 || substr('00000000' || coalesce(COD_TREL, ''), -8) || '%'
 || '     340%'
 || substr('0000000' || NUM, -7) || '%'
 || substr(coalesce(n.COD_CCOS, '') || $(pad 8), 1, 8) || '%'
 || substr(coalesce(o.NOM_CCOS, '') || $SP30, 1, 30) || '%'
 || substr(coalesce(CAM_RELA, '') || '   ', 1, 3) || '%'
 || substr(coalesce(t.NOM_TNOM, '') || $SP30, 1, 30) || '%'
FROM n
 LEFT JOIN NM_CONCE k ON k.COD_EMPR = 340 AND k.COD_CONC = n.COD_CONC
 LEFT JOIN NM_NCIPR i ON i.COD_EMPR = 340 AND i.COD_IPRO = n.COD_IPRO
 LEFT JOIN GN_CCOST o ON o.COD_EMPR = 340 AND o.COD_CCOS = n.COD_CCOS
 LEFT JOIN NM_TNOMI t ON t.COD_EMPR = 340 AND t.COD_TNOM = CAST(n.CAM_RELA AS INTEGER)
ORDER BY $(echo "$COLUMNS" | tr -d '\n' | sed 's/\([A-Z_0-9]\+\)/n.\1/g');"

# Runs a command, prints "seconds peak-MB". The files of the runs before are flushed first (not
# timed), so no run waits behind another's writing.
measure() {
  local log=$OUT/time.log
  sync
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.1f\n", $1, $2 / 1024 }' "$log"
}

ratio() { echo "$1 / ($2 + 0.001)" | bc -l; }

# The median of "seconds peak-MB" lines, by seconds.
median() { sort -n | awk '{ l[NR] = $0 } END { print l[int((NR + 1) / 2)] }'; }

same() { if cmp -s "$1" "$2"; then echo "identical"; else echo "DIFFERENT"; fi; }

# The job's file against the single grouped query's file of the same range.
identical() {
  local from=$1 to=$2; shift 2
  ZELMOR_AGRUPADO_UNICO=1 "$BIN/zelmor-interfaz" "$@" --from "$from" --to "$to" --company 340 \
    --output "$OUT/unico.txt" --quiet >/dev/null 2>&1
  same "$OUT/z.txt" "$OUT/unico.txt"
}

# run_range <engine> <size> <label> <from> <to> <job options...>
run_range() {
  local engine=$1 size=$2 label=$3 from=$4 to=$5; shift 5
  local grouped=${GROUPED//%FROM%/$from}; grouped=${grouped//%TO%/$to}
  local ta ma tb mb tz mz i checks
  : > "$OUT/a.runs"; : > "$OUT/b.runs"; : > "$OUT/z.runs"
  if [ "$engine" = sqlite ]; then
    local peer=${PEER//%FROM%/$from}; peer=${peer//%TO%/$to}
    printf '%s\n' "$peer" > "$OUT/peer.sql"
  fi
  for ((i = 0; i < RUNS; i++)); do
    if [ "$engine" = sqlite ]; then
      measure sh -c "sqlite3 -cmd 'PRAGMA threads=4' '$DB' \"$grouped\" > '$OUT/a.txt'" >> "$OUT/a.runs"
      if [ "$i" -lt "$PEER_RUNS" ]; then
        # Its lines end as the job's, in the job's code page (sqlite3 writes UTF-8).
        measure sh -c "sqlite3 -newline '$CRLF' '$DB' < '$OUT/peer.sql' \
          | iconv -f UTF-8 -t WINDOWS-1252 > '$OUT/b.txt'" >> "$OUT/b.runs"
      fi
    else
      measure "${PSQL[@]}" -d zelmor_bench -c "$grouped" -o /dev/null >> "$OUT/a.runs"
      measure sh -c "psql -X -q -h '$PGH' -p '$PGP' -U '$PGU' -d zelmor_bench \
        -c \"COPY ($grouped) TO STDOUT\" > /dev/null" >> "$OUT/b.runs"
    fi
    measure "$BIN/zelmor-interfaz" "$@" --from "$from" --to "$to" --company 340 \
      --output "$OUT/z.txt" --quiet >> "$OUT/z.runs"
  done
  read -r ta ma < <(median < "$OUT/a.runs")
  read -r tb mb < <(median < "$OUT/b.runs")
  read -r tz mz < <(median < "$OUT/z.runs")
  checks="job=single $(identical "$from" "$to" "$@")"
  [ "$engine" = sqlite ] && checks="$checks, peer=job $(same "$OUT/b.txt" "$OUT/z.txt")"
  [ "$label" = year ] && echo "$size $mz" >> "$OUT/picos-$engine"
  printf '%-6s %-4s %-5s %7d lines | (a) %6.2fs | (b) %6.2fs | job %6.2fs %6.1f MB | job %.2fx of (a), %.2fx of (b) | %s\n' \
    "$engine" "$(bench_size_label "$size")" "$label" "$(wc -l < "$OUT/z.txt")" "$ta" "$tb" \
    "$tz" "$mz" "$(ratio "$tz" "$ta")" "$(ratio "$tz" "$tb")" "$checks"
}

# The year's peak memory against its aims: within 150 MB at the largest size, and the peaks no
# more than 1.3x apart over the sizes.
memory_aims() {
  local engine=$1 f=$OUT/picos-$1
  [ -s "$f" ] || return 0
  sort -n "$f" | awk -v e="$engine" '
    NR == 1 { lo = $2; hi = $2 } { if ($2 < lo) lo = $2; if ($2 > hi) hi = $2; last = $2; n = $1 }
    END { printf "%-6s memory: year peak %.1f MB at the largest size (aim <= 150), peaks %.2fx apart (aim <= 1.3x)\n", e, last, hi / lo }'
}

echo "(a) the bare grouped query; (b) SQLite: the SQL peer writing the job's file (medians of" \
  "$PEER_RUNS), PostgreSQL: COPY (grouped query) TO STDOUT; medians of $RUNS runs."
if [ "$ONLY" != pg ]; then
  for size in $SIZES; do
    DB=$(bench_demo "$BUILD_DIR" "$size")
    run_range sqlite "$size" month 2026-01-01 2026-01-31 --database "$DB"
    run_range sqlite "$size" year 2026-01-01 2026-12-31 --database "$DB"
  done
fi
memory_aims sqlite
[ "$ONLY" = sqlite ] && exit 0

bench_pg
[ -n "${ZELMOR_PG_HOST:-}" ] || { echo "pg     no PostgreSQL server: skipped"; exit 0; }
PGH=$ZELMOR_PG_HOST PGP=${ZELMOR_PG_PORT:-5432} PGU=${ZELMOR_PG_USER:-postgres}
export PGOPTIONS="-c client_min_messages=warning"
PSQL=(psql -X -q -v ON_ERROR_STOP=1 -h "$PGH" -p "$PGP" -U "$PGU")
cat > "$OUT/zelmor.ini" <<INI
[Alias:BENCH]
DriverID=PG
SERVER=$PGH
PORT=$PGP
DATABASE=zelmor_bench
USER_NAME=$PGU
INI
for size in $SIZES; do
  DB=$(bench_demo "$BUILD_DIR" "$size")
  "${PSQL[@]}" -d postgres -c "DROP DATABASE IF EXISTS zelmor_bench" -c "CREATE DATABASE zelmor_bench" >/dev/null
  "${PSQL[@]}" -d zelmor_bench -f "$ROOT/db/schema-postgresql.sql" >/dev/null
  # Every table of the demo, column by column as the server's schema names them (binary
  # columns, the company logo, stay empty).
  for table in GN_EMPRE NM_CONCE NM_NCIPR GN_CCOST NM_TNOMI NM_NCMOV gn_paise gn_divip; do
    cols=$("${PSQL[@]}" -d zelmor_bench -At -c "SELECT string_agg(column_name, ',' ORDER BY ordinal_position)
      FROM information_schema.columns WHERE table_name = lower('$table') AND data_type <> 'bytea'")
    sqlite3 -csv "$DB" "SELECT $cols FROM $table" \
      | "${PSQL[@]}" -d zelmor_bench -c "\\copy $table ($cols) FROM STDIN WITH (FORMAT csv)" >/dev/null
  done
  "${PSQL[@]}" -d zelmor_bench -c "ANALYZE" >/dev/null
  run_range pg "$size" month 2026-01-01 2026-01-31 --config "$OUT/zelmor.ini" --alias BENCH
  run_range pg "$size" year 2026-01-01 2026-12-31 --config "$OUT/zelmor.ini" --alias BENCH
done
memory_aims pg
