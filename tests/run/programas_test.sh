#!/usr/bin/env bash
# The three programs answer --help in Spanish, also on a terminal without a display. Regression:
# zelmor was ended by Qt (no display) before it read --help, and the parser's own help line
# stayed English in zelmor and zelmor-demo-db.
set -u
bin=$1
fail() { echo "FAIL: $*" >&2; exit 1; }
sin_pantalla() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }

for program in zelmor zelmor-interfaz zelmor-demo-db; do
  out=$(sin_pantalla "$bin/$program" --help 2>/dev/null) || fail "$program --help exited with $?"
  grep -q '^Uso: ' <<<"$out" || fail "$program --help has no 'Uso:' line"
  grep -q -- '-h, --help *Muestra esta ayuda\.' <<<"$out" || fail "$program --help: its own line"
  ! grep -q -E 'Usage|Options|Displays' <<<"$out" || fail "$program --help has English lines"
done

# A run of the host without a display is refused with its own code and a message, not an abort.
err=$(sin_pantalla ZELMOR_CONFIG=/nonexistent "$bin/zelmor" 2>&1 >/dev/null)
code=$?
[ "$code" -eq 7 ] || fail "zelmor without a display exited with $code"
grep -q 'no hay pantalla' <<<"$err" || fail "zelmor without a display said: $err"
sin_pantalla "$bin/zelmor" --no-such-option >/dev/null 2>&1
code=$?
[ "$code" -eq 2 ] || fail "zelmor with a wrong option and no display exited with $code"
echo "ok"
