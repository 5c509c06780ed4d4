#!/usr/bin/env bash
# The host under Xvfb with the plug-in on a demo database, driven as a user would with xdotool:
#   screenshots/host.png      the window as it opens
#   screenshots/grid.png      after querying January 2026 (the grid holds the month)
#   screenshots/progress.png  the process information window while the year's file is written
# and then, through tools/screenshot-report.sh, the error report (PDF page and preview window).
# Usage: tools/screenshot.sh <build-dir> [host options]
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd); shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SHOTS=$ROOT/screenshots
mkdir -p "$SHOTS" "$BUILD_DIR/demo"
# A year of a million movements, so the run lasts long enough to be seen.
DB=$BUILD_DIR/demo/zelmor-screenshot.sqlite
[ -f "$DB" ] || "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" --movements 1000000 >&2
INI=$BUILD_DIR/demo/zelmor-screenshot.ini
printf '[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=%s\n' "$(basename "$DB")" > "$INI"
OUT_FILE=$(mktemp -d)/interfaz-2026.txt

export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-} LC_ALL=C.UTF-8
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" SHOTS OUT_FILE
xvfb-run -a -s "-screen 0 1024x640x24" bash -c '
  set -euo pipefail
  "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 "$@" &
  host=$!
  trap "kill $host 2>/dev/null || true" EXIT
  sleep 3
  import -window root "$SHOTS/host.png"
  # Replaces the text of the date edit at x,y (the edits take digits and "/" only).
  fecha() { xdotool mousemove "$1" "$2" click 1 key End shift+Home type "$3"; }
  fecha 50 129 "1/1/2026"
  fecha 160 129 "1/31/2026"
  xdotool mousemove 385 325 click 1          # Consultar
  sleep 3
  import -window root "$SHOTS/grid.png"
  fecha 160 129 "12/31/2026"                # the file takes the dates of the edits: the year
  xdotool mousemove 292 325 click 1          # Aceptar
  sleep 2
  xdotool type "$OUT_FILE"
  sleep 0.5
  # The first Return closes the file-name completer, the second accepts the dialog.
  xdotool key Return
  sleep 0.5
  xdotool key Return
  # The grouped query of a year runs first (the window is busy, showing a wait cursor).
  for i in 1 2 3 4 5 6 7 8 9 10 11 12; do
    sleep 1
    if xdotool search --name "Informaci" >/dev/null 2>&1; then break; fi
  done
  sleep 1
  import -window root "$SHOTS/progress.png"
  sleep 12
' bash "$@"
echo "Screenshots: $SHOTS/host.png $SHOTS/grid.png $SHOTS/progress.png"
[ -f "$OUT_FILE" ] && echo "Interface file: $OUT_FILE ($(wc -l < "$OUT_FILE") lines)"
"$ROOT/tools/screenshot-report.sh" "$BUILD_DIR" "$@"
