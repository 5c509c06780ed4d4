#!/usr/bin/env bash
# The main job on the embedded default: demo database (created once), one month, summary.
# Each path is printed once: by the program that writes the file, or here for the database that
# is already there.
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$1; shift
DB=$BUILD_DIR/demo/zelmor-demo.sqlite
if [ ! -x "$BUILD_DIR/bin/zelmor-demo-db" ]; then
  echo "El generador de la base de demostración no está compilado todavía." >&2
  exit 1
fi
if [ -f "$DB" ]; then
  echo "Base de demostración: $DB"
else
  mkdir -p "$(dirname "$DB")"
  "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" "$@"
fi
if [ -x "$BUILD_DIR/bin/zelmor-interfaz" ]; then
  OUT=$BUILD_DIR/demo/interfaz.txt
  "$BUILD_DIR/bin/zelmor-interfaz" --database "$DB" --from 2026-01-01 --to 2026-01-31 --company 340 --output "$OUT"
  echo "Primeras líneas (en UTF-8; el archivo es Windows-1252 con CR LF):"
  head -n 5 "$OUT" | iconv -f WINDOWS-1252 -t UTF-8 | tr -d "\r"
fi
