#!/usr/bin/env bash
# The README's crontab line, run as cron would (sh, the line's own escapes undone) with a logger
# that records what it is given: every failure reaches the log with its message and exit code,
# also when the password file or the program is missing; a run that succeeds logs nothing.
# The man page shows the same line. Regression: with "$HOME/.zelmor-env" missing, the "." ended
# the shell before anything was logged.
#   tests/run/cron_test.sh README.md packaging/man/zelmor-interfaz.1
set -u
# SPDX-License-Identifier: Apache-2.0
readme=$1
manual=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
linea=$(grep -m1 '^0 6 1 \* \* ' "$readme") || fail "no crontab line in the README"
# roff's escapes undone: \- is a dash, \e a backslash.
enManual=$(grep -m1 '^0 6 1 \* \* ' "$manual" | sed 's/\\-/-/g; s/\\e/\\/g')
[ "$enManual" = "$linea" ] || fail "the man page's line differs: $enManual"
orden=$(sed 's/^[^ ]* [^ ]* [^ ]* [^ ]* [^ ]* //; s/\\%/%/g' <<<"$linea")
tmp=$(mktemp -d) && trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin" "$tmp/home" "$tmp/home/contable"
ln -s "$(command -v date)" "$tmp/bin/date"
cat >"$tmp/bin/logger" <<'FIN'
#!/bin/sh
entrada=$(/bin/cat)
[ -z "$entrada" ] || printf '%s|%s\n' "$*" "$entrada" >>"$LOG"
FIN
chmod +x "$tmp/bin/logger"
# A stand-in for the program: exits with $CODIGO, saying so on stderr and the summary on stdout.
programa() {
  printf '#!/bin/sh\necho resumen\n[ "$CODIGO" = 0 ] || echo "falla $CODIGO" >&2\nexit "$CODIGO"\n' \
    >"$tmp/bin/zelmor-interfaz"
  chmod +x "$tmp/bin/zelmor-interfaz"
}

# name | env file | program | exit code | what the log must hold ("" = nothing)
while IFS='|' read -r caso env prog codigo espera; do
  rm -f "$tmp/log" "$tmp/home/.zelmor-env" "$tmp/bin/zelmor-interfaz"
  [ "$env" = si ] && echo "export ZELMOR_DB_PASSWORD=x" >"$tmp/home/.zelmor-env"
  [ "$prog" = si ] && programa
  env -i PATH="$tmp/bin" HOME="$tmp/home" LOG="$tmp/log" CODIGO="$codigo" /bin/sh -c "$orden" </dev/null
  registro=$(tr "\n" " " 2>/dev/null <"$tmp/log")
  if [ -z "$espera" ]; then
    [ -z "$registro" ] || fail "$caso: logged '$registro'"
  else
    grep -q -- "$espera" <<<"$registro" || fail "$caso: log '$registro' lacks '$espera'"
    grep -q -- "-t zelmor" <<<"$registro" || fail "$caso: not tagged zelmor: '$registro'"
  fi
done <<'CASOS'
exito|si|si|0|
error|si|si|1|falla 1.*código de salida 1
sin movimientos|si|si|3|código de salida 3
sin archivo de contraseña|no|si|2|código de salida 2
sin programa ni contraseña|no|no|0|código de salida 127
CASOS
echo "ok"
