#!/usr/bin/env bash
# The three programs answer --help in Spanish (80 columns), --version and wrong options in one
# style, also on a terminal without a display. Regression:
# zelmor was ended by Qt (no display) before it read --help, and the parser's own help line
# stayed English in zelmor and zelmor-demo-db.
set -u
# SPDX-License-Identifier: Apache-2.0
bin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
sin_pantalla() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

for program in zelmor zelmor-interfaz zelmor-demo-db; do
  out=$(sin_pantalla "$bin/$program" --help 2>/dev/null) || fail "$program --help exited with $?"
  grep -q '^Uso: ' <<<"$out" || fail "$program --help has no 'Uso:' line"
  grep -q -- '-h, --help *Muestra esta ayuda\.' <<<"$out" || fail "$program --help: its own line"
  ! grep -q -E 'Usage|Options|Displays' <<<"$out" || fail "$program --help has English lines"
  while IFS= read -r line; do
    [ "${#line}" -le 80 ] || fail "$program --help has a line of ${#line} columns: $line"
  done <<<"$out"
  # Regressions: --help into a full device exited 0; usage errors had no common form.
  sin_pantalla "$bin/$program" --help >/dev/full 2>/dev/null && fail "$program --help >/dev/full exited 0"
  version=$(sin_pantalla "$bin/$program" --version) || fail "$program --version exited with $?"
  grep -q "^$program [0-9]" <<<"$version" || fail "$program --version said: $version"
  err=$(sin_pantalla "$bin/$program" --no-such-option 2>&1 >/dev/null)
  code=$?
  [ "$code" -eq 2 ] || fail "$program with a wrong option exited with $code"
  [ "$(tail -n 1 <<<"$err")" = "Pruebe «$program --help»." ] || fail "$program's usage error: $err"
  grep -q "^$program: " <<<"$err" || fail "$program's usage error does not name it: $err"
done

# Regression: a negative count was a failure of the run (exit 1), not a usage error.
"$bin/zelmor-demo-db" --movements -5 -o /nonexistent/x.sqlite >/dev/null 2>&1
code=$?
[ "$code" -eq 2 ] || fail "zelmor-demo-db --movements -5 exited with $code"

# A run of the host without a display is refused with its own code and a message, not an abort.
err=$(sin_pantalla ZELMOR_CONFIG=/nonexistent "$bin/zelmor" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 7 ] || fail "zelmor without a display exited with $code"
grep -q 'no hay pantalla' <<<"$err" || fail "zelmor without a display said: $err"
echo "ok"
