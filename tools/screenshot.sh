#!/usr/bin/env bash
# The host under Xvfb and openbox with the plug-in on a demo database of a year of a million
# movements, driven from the keyboard as a user would, at 96 dpi on 1366x768 and at 144 dpi on
# 1920x1080 (screenshots/<dpi>/):
#   01-formulario          the form with January 2026 in the grid
#   02-fechas-cambiadas    Aceptar after Fecha Final changed: queried again, the question
#   03-consultando         Consultar waiting for a locked database: the busy sign and the stop
#   04-cerrar-en-proceso   closing the main window while the summary is prepared
#   05-resumen             the summary before the file is written
#   06-progreso            the process information window while the year's file is written
#   07-fin                 the end message
#   08-detenido            the stop message (Esc in the progress window, then "Sí")
#   09-base-ocupada        Consultar while another process holds the database locked
#   12-ya-exportado        the question before exporting a range already exported
# and then, through tools/screenshot-report.sh, the error report (PDF page and preview window).
# Usage: tools/screenshot.sh <build-dir> [host options]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "$1" && pwd); shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
SHOTS=$ROOT/screenshots
mkdir -p "$SHOTS" "$BUILD_DIR/demo"
DB=$BUILD_DIR/demo/zelmor-screenshot.sqlite
[ -f "$DB" ] || "$BUILD_DIR/bin/zelmor-demo-db" --output "$DB" --movements 1000000 >&2
INI=$BUILD_DIR/demo/zelmor-screenshot.ini
printf '[Alias:ZELMOR]\nDriverID=SQLite\nDATABASE=%s\n' "$(basename "$DB")" > "$INI"
OUT_DIR=$(mktemp -d)
PREFS=$(mktemp -d)

# A Colombian accountant's settings: d/mm/yyyy dates, "." thousands and "," decimals. Without
# the locale Qt falls back to English dates and the typed ones mean other days.
if ! locale -a 2>/dev/null | grep -qi '^es_CO\.utf-\?8$'; then
  if [ "$(id -u)" -eq 0 ]; then
    localedef -i es_CO -f UTF-8 es_CO.UTF-8
  else
    echo "The es_CO.UTF-8 locale is missing: sudo localedef -i es_CO -f UTF-8 es_CO.UTF-8" >&2
    exit 1
  fi
fi
export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-} LC_ALL=es_CO.UTF-8 LANG=es_CO.UTF-8
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" OUT_DIR DB ROOT
# The single grouped query (the benchmark's reference run, seconds long) leaves the query and
# the close question the time to be seen.
export ZELMOR_AGRUPADO_UNICO=1

for PANTALLA in "96 1366x768" "144 1920x1080"; do
  read -r DPI SCREEN <<<"$PANTALLA"
  mkdir -p "$SHOTS/$DPI"
  # A new user: no remembered range, size or folder.
  export DPI SHOT_DIR="$SHOTS/$DPI" QT_FONT_DPI=$DPI ZELMOR_PREFERENCIAS="$PREFS/$DPI.ini" \
    XDG_DATA_HOME="$PREFS/datos-$DPI"
  echo "Screenshots at $DPI dpi ($SCREEN):" >&2
  xvfb-run -a -s "-screen 0 ${SCREEN}x24 -dpi $DPI" bash -c '
    set -euo pipefail
    source "$ROOT/tools/screenshot-lib.sh"
    start_wm
    "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 "$@" &
    host=$!
    lock=
    trap "kill $host 2>/dev/null || true; [ -z \"\$lock\" ] || kill \$lock 2>/dev/null || true" EXIT
    FORM="Interfaz Contable Vendralita"
    MSG="^Zelmor$"
    form=$(wait_window "$FORM" 30)
    activate "$form"
    sleep 1
    # Aceptar: the save dialog, the file name typed over the suggested one.
    # With "repetida", the range was exported before: the question that says so comes first.
    aceptar() {
      activate "$form"
      keys alt+a
      if [ "${2:-}" = repetida ]; then
        pregunta=$(wait_window "$MSG" 30)
        sleep 0.5
        shot 12-ya-exportado
        activate "$pregunta"; keys Return       # Sí: export again
      fi
      dialog=$(wait_window "Guardar|Save" 60)
      activate "$dialog"
      sleep 0.3
      replace_text "$1"
      # The first Return closes the file-name completer, the second accepts the dialog.
      keys Return; sleep 0.3
      [ -z "$(windows "Guardar|Save")" ] || keys Return
      return 0
    }

    # The focus starts in Fecha Inicial; Enter in a date runs Consultar.
    replace_text "1/01/2026"; keys Tab; replace_text "31/01/2026"; keys Return
    sleep 3
    shot 01-formulario

    replace_text "28/02/2026"
    keys alt+a
    pregunta=$(wait_window "$MSG" 30)
    sleep 0.5
    shot 02-fechas-cambiadas
    activate "$pregunta"; keys Escape            # No: the grid keeps the new range
    wait_gone "$MSG" 10

    activate "$form"
    replace_text "31/12/2026"; keys Return     # the year: a million movements
    sleep 8

    aceptar "$OUT_DIR/interfaz-2026-$DPI.txt"
    # While the summary is prepared (its progress window shows): the close button of the main
    # window, through the window manager.
    wait_window "del Proceso" 60 >/dev/null
    wmctrl -i -c "$form"
    pregunta=$(wait_window "$MSG" 10)
    sleep 0.5
    shot 04-cerrar-en-proceso
    activate "$pregunta"; keys Escape           # No: the run goes on
    resumen=$(wait_window "$MSG" 120)
    sleep 0.5
    shot 05-resumen
    activate "$resumen"; keys Return            # Generar
    wait_window "del Proceso" 60 >/dev/null
    shot 06-progreso
    fin=$(wait_window "$MSG" 120)
    sleep 0.5
    shot 07-fin
    activate "$fin"; keys Escape
    wait_gone "$MSG" 10

    aceptar "$OUT_DIR/interfaz-2026-$DPI.txt" repetida
    resumen=$(wait_window "$MSG" 120)
    activate "$resumen"; keys Return
    progreso=$(wait_window "del Proceso" 60)
    activate "$progreso"; keys Escape           # asks whether to stop
    pregunta=$(wait_window "$MSG" 10)
    activate "$pregunta"; keys Return           # Sí
    sleep 1
    wait_window "$MSG" 60 >/dev/null
    sleep 0.5
    shot 08-detenido
    activate "$(wait_window "$MSG" 5)"; keys Escape
    wait_gone "$MSG" 10

    # Another process writing: the database stays locked while Consultar waits for it.
    (echo "BEGIN EXCLUSIVE;"; sleep 40; echo "ROLLBACK;") | sqlite3 "$DB" &
    lock=$!
    sleep 1
    activate "$form"
    keys alt+c                                  # Consultar
    sleep 2
    shot 03-consultando                         # the window repaints while it waits
    wait_window "$MSG" 60 >/dev/null
    sleep 0.5
    shot 09-base-ocupada
    kill $lock 2>/dev/null || true
  ' bash "$@"
done
rm -rf "$PREFS"
echo "Screenshots: $SHOTS/96 $SHOTS/144"
ls -l "$OUT_DIR"
"$ROOT/tools/screenshot-report.sh" "$BUILD_DIR" "$@"
