#!/usr/bin/env bash
# The Debian package as an administrator meets it: lintian reports nothing; unpacked, the
# programs find the suite's libraries and the plug-in without the build tree; installed, they run
# for an ordinary user and, through the conffile, for the system user zelmor; the man pages are
# compressed as policy asks; the monthly units verify and stay disabled; a purge leaves nothing
# behind, also after the timer was enabled. Installing needs root and a machine where dpkg knows
# no zelmor package of its own; otherwise the test stops after the unpacked checks and reports
# itself skipped (77).
#   tests/install/paquete.sh <build-dir>
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$(cd "$1" && pwd)
WORK=$(mktemp -d /tmp/zelmor-paquete.XXXXXX)
INSTALADO=0
cleanup() {
  if [ "$INSTALADO" = 1 ]; then dpkg --purge zelmor >/dev/null 2>&1 || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FALLA: $*" >&2; exit 1; }
LIBDIR=lib/$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)/zelmor
MANES=(zelmor zelmor-interfaz zelmor-demo-db zelmor-appserver)
UNIDADES=(/lib/systemd/system/zelmor-interfaz.service /lib/systemd/system/zelmor-interfaz.timer
          /lib/systemd/system/zelmor-appserver.service)

(cd "$BUILD_DIR" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) || { cat "$WORK/cpack.log" >&2; fail "cpack"; }
DEB=$(ls "$WORK"/out/zelmor_*.deb)

if command -v lintian >/dev/null; then
  lintian -EvIL +pedantic "$DEB" >"$WORK/lintian.log" 2>&1 || true
  # Hardening is reported only as information; it is asked for all the same.
  if grep -E "^[EW]: |hardening-" "$WORK/lintian.log"; then fail "lintian informa errores o avisos"; fi
fi

# --- unpacked ---
dpkg-deb -x "$DEB" "$WORK/root"
USR=$WORK/root/usr
for f in bin/zelmor bin/zelmor-interfaz bin/zelmor-demo-db bin/zelmor-appserver "$LIBDIR/CNmIbrax.pmdl" \
         share/applications/zelmor.desktop share/zelmor/schema-postgresql.sql \
         share/doc/zelmor/copyright share/doc/zelmor/changelog.gz \
         share/doc/zelmor/examples/zelmor.ini.example; do
  [ -e "$USR/$f" ] || fail "falta $f"
done
if env -u LD_LIBRARY_PATH ldd "$USR/bin/zelmor-interfaz" "$USR/bin/zelmor-appserver" "$USR/$LIBDIR/CNmIbrax.pmdl" \
     | grep -E "not found|$BUILD_DIR"; then
  fail "librerías sin resolver o del árbol de compilación"
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "sin permisos de root: el paquete no se instala"; exit 77
fi
# One installation at a time on this machine, whichever checkout runs the test.
exec 9>/tmp/zelmor-paquete.lock
flock -w 240 9 || fail "otra prueba de instalación no terminó en 4 minutos"
if dpkg-query -W -f='${Status}' zelmor 2>/dev/null | grep -qv "not-installed"; then
  echo "dpkg ya conoce un paquete zelmor en este equipo: no se toca"; exit 77
fi

# --- installed ---
dpkg -i "$DEB" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; INSTALADO=1; fail "dpkg -i"; }
INSTALADO=1
dpkg -L zelmor >"$WORK/archivos"

dpkg-query -W -f='${Conffiles}\n' zelmor | grep -q "^ /etc/zelmor/zelmor.ini " \
  || fail "/etc/zelmor/zelmor.ini no es un conffile"
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd zelmor) || fail "no hay usuario zelmor"
[ "$uid" -lt 1000 ] && [ "$home" = /var/lib/zelmor ] && [ "$shell" = /usr/sbin/nologin ] \
  || fail "zelmor no es un usuario del sistema: uid $uid, $home, $shell"
for dir in /var/lib/zelmor /var/lib/zelmor/interfaz; do
  [ "$(stat -c '%U:%G %a' "$dir")" = "zelmor:zelmor 750" ] || fail "$dir: $(stat -c '%U:%G %a' "$dir")"
done

# gzip -9n: no file name (flag byte 3) and no time stamp (bytes 4-7) in the header, best
# compression (byte 8).
for man in "${MANES[@]}"; do
  page=/usr/share/man/man1/$man.1.gz
  [ -f "$page" ] && [ ! -e "${page%.gz}" ] || fail "$man: sin página comprimida"
  gzip -t "$page" || fail "$page no es gzip"
  read -r -a cabecera < <(od -An -tx1 -N9 "$page")
  [ "${cabecera[*]:3:6}" = "00 00 00 00 00 02" ] || fail "$page: cabecera ${cabecera[*]}"
  if command -v man >/dev/null; then man -l "$page" >/dev/null 2>&1 || fail "$page no se muestra"; fi
done

systemd-analyze verify "${UNIDADES[@]}" || fail "systemd-analyze verify"
[ "$(systemctl is-enabled zelmor-interfaz.timer 2>/dev/null)" = disabled ] || fail "el temporizador ya está activado"
grep -qx "Persistent=true" "${UNIDADES[1]}" || fail "el temporizador no es persistente"
calendario=$(sed -n 's/^OnCalendar=//p' "${UNIDADES[1]}")
systemd-analyze calendar --iterations=3 "$calendario" | grep -E "(Next elapse|Iter)" \
  | grep -vqE -- "-01 [0-9:]+ " && fail "el temporizador no corre el día 1: $calendario"

# An ordinary user, in a folder of its own.
chmod 711 "$WORK" && mkdir "$WORK/nobody" && chown nobody "$WORK/nobody"
como() { local user=$1; shift; (cd / && runuser -u "$user" -- env -i PATH=/usr/bin:/bin \
  LANG=C.UTF-8 QT_QPA_PLATFORM=offscreen HOME="$WORK/nobody" "$@"); }
for program in zelmor zelmor-interfaz zelmor-demo-db zelmor-appserver; do
  como nobody "$program" --help | grep -q -- "--help" || fail "$program --help como usuario"
done
como nobody zelmor-demo-db --output "$WORK/nobody/demo.sqlite" --movements 3000 >/dev/null \
  || fail "zelmor-demo-db como usuario"
como nobody zelmor-interfaz --database "$WORK/nobody/demo.sqlite" --company 340 --quiet \
  --from 2026-01-01 --to 2026-01-31 --output "$WORK/nobody/enero.txt" || fail "corrida como usuario"
[ -s "$WORK/nobody/enero.txt" ] || fail "archivo de interfaz vacío"

# The system user through the conffile's default alias, as the monthly run does; the service's
# own command line when the program knows --mes.
anterior=$(date -d "$(date +%Y-%m-01) -1 day" +%Y-%m)
como zelmor zelmor-demo-db --output /var/lib/zelmor/zelmor.sqlite --movements 3000 \
  --year "${anterior%-*}" >/dev/null || fail "zelmor-demo-db como zelmor"
como zelmor zelmor-interfaz --company 340 --quiet --from "$anterior-01" --to "$anterior-28" \
  --output /var/lib/zelmor/interfaz/prueba.txt || fail "corrida con /etc/zelmor/zelmor.ini"
[ -s /var/lib/zelmor/interfaz/prueba.txt ] || fail "archivo de interfaz vacío (zelmor)"
if zelmor-interfaz --help | grep -q -- "--mes"; then
  # systemd's own escapes undone: %% and $$.
  comando=$(sed -n 's/^ExecStart=//p' "${UNIDADES[0]}" | sed 's/%%/%/g; s/\$\$/$/g')
  entorno=$(sed -n 's/^Environment=//p' "${UNIDADES[0]}")
  # shellcheck disable=SC2086
  (cd / && runuser -u zelmor -- env -i PATH=/usr/bin:/bin LANG=C.UTF-8 $entorno sh -c "$comando") \
    >"$WORK/servicio.log" 2>&1 || { cat "$WORK/servicio.log" >&2; fail "la orden del servicio"; }
  [ -s "/var/lib/zelmor/interfaz/nomina-$anterior.txt" ] || fail "el servicio no escribió nomina-$anterior.txt"
else
  echo "zelmor-interfaz sin --mes: la orden del servicio solo se verifica"
fi

systemctl enable zelmor-interfaz.timer >/dev/null 2>&1 || fail "systemctl enable"
[ "$(systemctl is-enabled zelmor-interfaz.timer 2>/dev/null)" = enabled ] || fail "el temporizador no se activa"

# --- purged ---
dpkg --purge zelmor >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log" >&2; fail "dpkg --purge"; }
INSTALADO=0
while IFS= read -r path; do
  [ -d "$path" ] && continue   # shared folders such as /usr/bin stay
  [ -e "$path" ] || [ -L "$path" ] && fail "queda $path"
done <"$WORK/archivos"
for path in /etc/zelmor /var/lib/zelmor "/usr/$LIBDIR" /usr/share/doc/zelmor /usr/share/zelmor; do
  [ -e "$path" ] && fail "queda $path"
done
restos=$(find /etc/systemd /var/lib/systemd -name '*zelmor*' 2>/dev/null)
[ -z "$restos" ] || fail "quedan $restos"
getent passwd zelmor >/dev/null && fail "queda el usuario zelmor"
getent group zelmor >/dev/null && fail "queda el grupo zelmor"
dpkg-query -W zelmor >/dev/null 2>&1 && fail "dpkg aún conoce zelmor"
echo "paquete $(basename "$DEB"): lintian sin errores ni avisos, instalado, probado y purgado sin restos"
