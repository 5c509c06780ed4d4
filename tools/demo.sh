#!/usr/bin/env bash
# The main job on the embedded default: demo database (created once), one month, summary.
set -euo pipefail
BUILD_DIR=$1; shift
DB=$BUILD_DIR/demo/zelmor-demo.sqlite
if [ ! -x "$BUILD_DIR/bin/zelmor-demo-db" ]; then
  echo "The demo-data command is not built yet." >&2
  exit 1
fi
if [ ! -f "$DB" ]; then
  mkdir -p "$(dirname "$DB")"
  "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" "$@"
fi
echo "Demo database: $DB"
sqlite3 "$DB" "SELECT COUNT(*) AS movements FROM NM_NCMOV;"
if [ -x "$BUILD_DIR/bin/zelmor-interfaz" ]; then
  OUT=$BUILD_DIR/demo/interfaz.txt
  "$BUILD_DIR/bin/zelmor-interfaz" --database "$DB" --from 2026-01-01 --to 2026-01-31 --company 340 --output "$OUT"
  echo "File: $OUT"
  echo "First lines (shown in UTF-8; the file is Windows-1252 with CR LF):"
  head -n 5 "$OUT" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d "\r"
fi
