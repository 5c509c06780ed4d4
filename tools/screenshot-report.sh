#!/usr/bin/env bash
# The error report of a run that leaves rows out (a small demo database with a few movements of
# an unknown document type):
#   screenshots/report.pdf            written by zelmor-interfaz --error-report
#   screenshots/report-page1.png      its first page (pdftoppm)
#   screenshots/<dpi>/10-reporte-previa.png  the preview window, reached as a user does: the
#                                     host under Xvfb and openbox, a month queried and accepted,
#                                     "Sí" to the end message
#   screenshots/<dpi>/11-reporte-previa-horizontal.png  the same preview after its page set-up
#                                     (Ctrl+Shift+P) is turned to landscape
# Usage: tools/screenshot-report.sh <build-dir> [host options]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "$1" && pwd); shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SHOTS=$ROOT/screenshots
mkdir -p "$SHOTS" "$BUILD_DIR/demo"
DB=$BUILD_DIR/demo/zelmor-report.sqlite
[ -f "$DB" ] || "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" --movements 20000 --unknown-type 6 >&2
INI=$BUILD_DIR/demo/zelmor-report.ini
printf '[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=%s\n' "$(basename "$DB")" > "$INI"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# A Colombian accountant's settings, as in tools/screenshot.sh.
export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-} LC_ALL=es_CO.UTF-8 LANG=es_CO.UTF-8
# An export history of its own for each run below: the user's, or the run before, would add the
# question about a range already exported and change the windows.
export XDG_DATA_HOME=$WORK/datos-pdf

# The PDF without a screen; exit status 1 says that rows were left out.
"$BUILD_DIR/bin/zelmor-interfaz" --database "$DB" --from 2026-01-01 --to 2026-01-31 \
  --company 340 --output "$WORK/enero.txt" --error-report "$SHOTS/report.pdf" --quiet || true
pdftoppm -r 110 -f 1 -l 1 -singlefile -png "$SHOTS/report.pdf" "$SHOTS/report-page1"

# The preview window, reached as a user does from the keyboard, under openbox, at 96 dpi on
# 1366x768 and at 144 dpi on 1366x768 (its largest: the screen's available area).
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" SHOTS ROOT OUT_FILE="$WORK/enero-gui.txt"
for DPI in 96 144; do
  export DPI SHOT_DIR="$SHOTS/$DPI" QT_FONT_DPI=$DPI ZELMOR_PREFERENCIAS="$WORK/preferencias-$DPI.ini" \
    XDG_DATA_HOME="$WORK/datos-$DPI"
  mkdir -p "$SHOT_DIR"
  xvfb-run -a -s "-screen 0 1366x768x24 -dpi $DPI" bash -c '
    set -euo pipefail
    source "$ROOT/tools/screenshot-lib.sh"
    start_wm
    "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 "$@" &
    host=$!
    trap "kill $host 2>/dev/null || true" EXIT
    form=$(wait_window "Interfaz Contable" 30)
    activate "$form"
    sleep 1
    replace_text "1/01/2026"; keys Tab; replace_text "31/01/2026"; keys Return
    sleep 2
    keys alt+a
    dialog=$(wait_window "Guardar|Save" 30)
    activate "$dialog"; replace_text "$OUT_FILE"; keys Return; sleep 0.3
    [ -z "$(windows "Guardar|Save")" ] || keys Return
    activate "$(wait_window "^Zelmor$" 60)"; keys Return     # the summary: Generar
    wait_gone "^Zelmor$" 10
    # The end message asks whether to show the report, "Sí" its default button.
    activate "$(wait_window "^Zelmor$" 60)"; keys Return
    wait_window "Vista previa" 30 >/dev/null
    sleep 1.5
    shot 10-reporte-previa
    # The page set-up: the report ones where no printer is installed, else the system ones.
    keys ctrl+shift+p
    hoja=$(wait_window "Configurar página|Page Setup" 30)
    activate "$hoja"
    if [ -n "$(windows "Configurar página")" ]; then keys alt+h; else keys alt+l; fi
    sleep 0.3; keys Return                 # landscape, accepted
    wait_gone "Configurar página|Page Setup" 10
    sleep 1.5
    shot 11-reporte-previa-horizontal
  ' bash "$@"
done
echo "Report: $SHOTS/report.pdf $SHOTS/report-page1.png" \
  "$SHOTS/{96,144}/{10-reporte-previa,11-reporte-previa-horizontal}.png"
