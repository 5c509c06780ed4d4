#!/usr/bin/env bash
# The host under Xvfb with the plug-in on a demo database of a year of a million movements,
# driven as a user would with xdotool, at 96 and at 144 dpi (screenshots/<dpi>/):
#   month.png     the form with January 2026 in the grid
#   query.png     the form during the grouped query of the year (status band, stop button)
#   progress.png  the process information window while the year's file is written
#   end.png       the end of the run (the end message over the form)
#   stopped.png   the end message after the stop button of the progress window
# and then, through tools/screenshot-report.sh, the error report (PDF page and preview window).
# Usage: tools/screenshot.sh <build-dir> [host options]
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd); shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SHOTS=$ROOT/screenshots
mkdir -p "$SHOTS" "$BUILD_DIR/demo"
DB=$BUILD_DIR/demo/zelmor-screenshot.sqlite
[ -f "$DB" ] || "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" --movements 1000000 >&2
INI=$BUILD_DIR/demo/zelmor-screenshot.ini
printf '[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=%s\n' "$(basename "$DB")" > "$INI"
OUT_DIR=$(mktemp -d)

# A Colombian accountant's settings: d/mm/yyyy dates, "." thousands and "," decimals.
export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-} LC_ALL=es_CO.UTF-8 LANG=es_CO.UTF-8
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" OUT_DIR
# The year's file takes about a second now; the single grouped query (the benchmark's reference
# run, seconds long) leaves the query, the progress and the stop the time to be seen.
export ZELMOR_AGRUPADO_UNICO=1

for DPI in 96 144; do
  mkdir -p "$SHOTS/$DPI"
  export DPI SHOT_DIR="$SHOTS/$DPI" QT_FONT_DPI=$DPI
  xvfb-run -a -s "-screen 0 1400x900x24 -dpi $DPI" bash -c '
    set -euo pipefail
    "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 "$@" &
    host=$!
    trap "kill $host 2>/dev/null || true" EXIT
    # Positions measured at 96 dpi on the window at the top left; Qt scales by dpi/96.
    px() { echo $(( ($1 * DPI + 48) / 96 )); }
    click() { xdotool mousemove "$(px "$1")" "$(px "$2")" click 1; }
    shot() { import -window root "$SHOT_DIR/$1.png"; }
    # Waits up to $2 seconds for a window whose title matches $1, looking every 50 ms: the
    # lines of the year take well under a second, and the progress must be caught in them.
    wait_window() {
      for _ in $(seq 1 $(( $2 * 20 ))); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 && return 0
        sleep 0.05
      done
      echo "no window \"$1\" after $2 s" >&2
      return 1
    }
    # Replaces the text of the date edit at x,y (the edits take digits and "/" only).
    fecha() { click "$1" "$2"; xdotool key End shift+Home; xdotool type "$3"; }
    # Accept, the file name in the save dialog (an existing file is replaced without a question).
    aceptar() {
      click 292 373
      wait_window "Guardar|Save" 10 || sleep 2
      sleep 0.5
      xdotool type "$1"
      sleep 0.5
      # The first Return closes the file-name completer, the second accepts the dialog.
      xdotool key Return; sleep 0.5; xdotool key Return
    }
    sleep 3
    fecha 57 129 "1/01/2026"
    fecha 169 129 "31/01/2026"
    click 385 373                     # Consultar
    sleep 3
    shot month
    fecha 169 129 "31/12/2026"        # the file takes the dates of the edits: the year
    aceptar "$OUT_DIR/interfaz-2026-$DPI.txt"
    sleep 1.5
    shot query                        # the grouped query of the year runs on a worker thread
    wait_window "del Proceso" 60
    sleep 0.1
    shot progress
    wait_window "^Zelmor$" 120
    sleep 0.5
    shot end
    xdotool key Return
    sleep 1
    aceptar "$OUT_DIR/interfaz-2026-$DPI.txt"
    wait_window "del Proceso" 60
    ventana=$(xdotool search --onlyvisible --name "del Proceso" | head -1)
    eval "$(xdotool getwindowgeometry --shell "$ventana")"
    xdotool mousemove $(( X + $(px 359) )) $(( Y + $(px 166) )) click 1   # Detener Proceso
    wait_window "^Zelmor$" 60
    sleep 0.5
    shot stopped
    xdotool key Return
  ' bash "$@"
done
echo "Screenshots: $SHOTS/96 $SHOTS/144"
ls -l "$OUT_DIR"
"$ROOT/tools/screenshot-report.sh" "$BUILD_DIR" "$@"
