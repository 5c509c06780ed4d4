#!/usr/bin/env bash
# The error report of a run that leaves rows out (a small demo database with a few movements of
# an unknown document type):
#   screenshots/report.pdf            written by zelmor-interfaz --error-report
#   screenshots/report-page1.png      its first page (pdftoppm)
#   screenshots/report-preview.png    the preview window, reached as a user does: the host under
#                                     Xvfb, a month queried and accepted, "Sí" to the end message
# Usage: tools/screenshot-report.sh <build-dir> [host options]
set -euo pipefail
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

# The PDF without a screen; exit status 1 says that rows were left out.
"$BUILD_DIR/bin/zelmor-interfaz" --database "$DB" --from 2026-01-01 --to 2026-01-31 \
  --company 340 --output "$WORK/enero.txt" --error-report "$SHOTS/report.pdf" --quiet || true
pdftoppm -r 110 -f 1 -l 1 -singlefile -png "$SHOTS/report.pdf" "$SHOTS/report-page1"

# The preview window. Positions of the selection form's controls at 96 dpi (set here, as the
# caller may have left another font dpi in the environment).
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" SHOTS OUT_FILE="$WORK/enero-gui.txt"
export QT_FONT_DPI=96
export X_FEC_INIC=50 X_FEC_FINA=160 Y_FECHAS=129 X_CONSULTAR=385 X_ACEPTAR=292 Y_BOTONES=373
xvfb-run -a -s "-screen 0 1280x900x24 -dpi 96" bash -c '
  set -euo pipefail
  "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 "$@" &
  host=$!
  trap "kill $host 2>/dev/null || true" EXIT
  sleep 3
  fecha() { xdotool mousemove "$1" "$2" click 1 key End shift+Home type "$3"; }
  fecha "$X_FEC_INIC" "$Y_FECHAS" "1/01/2026"
  fecha "$X_FEC_FINA" "$Y_FECHAS" "31/01/2026"
  xdotool mousemove "$X_CONSULTAR" "$Y_BOTONES" click 1
  sleep 2
  xdotool mousemove "$X_ACEPTAR" "$Y_BOTONES" click 1
  sleep 2
  xdotool type "$OUT_FILE"
  sleep 0.5
  xdotool key Return
  sleep 0.5
  xdotool key Return
  # The run ends when its progress window has gone; the end message then asks whether to
  # show the report, "Yes" being its default button.
  for i in $(seq 1 60); do
    sleep 0.5
    xdotool search --name "Informaci" >/dev/null 2>&1 || break
  done
  sleep 1.5
  xdotool key Return
  for i in $(seq 1 20); do
    sleep 0.5
    if xdotool search --name "Vista previa" >/dev/null 2>&1; then break; fi
  done
  sleep 1.5
  import -window root "$SHOTS/report-preview.png"
' bash "$@"
echo "Report: $SHOTS/report.pdf $SHOTS/report-page1.png $SHOTS/report-preview.png"
