#!/usr/bin/env bash
# The main job against two baselines measured in the same run, for one month and for the year
# of a 1,000,000-movement demo database:
#   (a) sqlite3 running the grouped query alone, rows to a file;
#   (b) sqlite3 as a pure-SQL peer: the grouped query joined to the four lookup tables and
#       formatted with printf into the line layout;
#   zelmor-interfaz writing the interface file.
# Prints seconds, ratios against (a) and (b), rows per second and peak memory (MB).
set -euo pipefail
BUILD_DIR=$1
BIN=$BUILD_DIR/bin
DB=$BUILD_DIR/bench/demo-1m.sqlite
OUT=$(mktemp -d)
trap 'rm -rf "$OUT"' EXIT
mkdir -p "$(dirname "$DB")"
[ -f "$DB" ] || "$BIN/zelmor-demo-db" --output "$DB" --movements 1000000 >/dev/null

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

# Runs a command, prints "seconds peak-MB".
measure() {
  local log=$OUT/time.log
  /usr/bin/time -f "%e %M" -o "$log" "$@" >/dev/null 2>&1
  awk '{ printf "%.2f %.1f\n", $1, $2 / 1024 }' "$log"
}

run_range() {
  local label=$1 from=$2 to=$3
  local grouped=${GROUPED//%FROM%/$from}; grouped=${grouped//%TO%/$to}
  local peer=${PEER//%FROM%/$from}; peer=${peer//%TO%/$to}
  read -r ta ma < <(measure sh -c "sqlite3 '$DB' \"$grouped\" > '$OUT/a.txt'")
  read -r tb mb < <(measure sh -c "sqlite3 '$DB' \"$peer\" > '$OUT/b.txt'")
  read -r tz mz < <(measure "$BIN/zelmor-interfaz" --database "$DB" --from "$from" --to "$to" \
                      --company 340 --output "$OUT/z.txt" --quiet)
  local rows; rows=$(wc -l < "$OUT/z.txt")
  printf '%-6s groups %8d | (a) grouped query %6.2fs | (b) SQL peer %6.2fs | zelmor-interfaz %6.2fs %7.0f rows/s %6.1f MB | vs (a) %.2fx, vs (b) %.2fx\n' \
    "$label" "$rows" "$ta" "$tb" "$tz" "$(echo "$rows / ($tz + 0.001)" | bc -l)" "$mz" \
    "$(echo "$tz / ($ta + 0.001)" | bc -l)" "$(echo "$tz / ($tb + 0.001)" | bc -l)"
}

run_range month 2026-01-01 2026-01-31
run_range year 2026-01-01 2026-12-31
