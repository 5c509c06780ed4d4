#!/usr/bin/env bash
# Builds the Debian package, unpacks it into a temporary root and runs the programs from there:
# their run paths must find the suite's libraries and the plug-in without the build tree.
#   tests/install/paquete.sh <build-dir>
set -euo pipefail
BUILD_DIR=$(cd "$1" && pwd)
ROOT=$(mktemp -d /tmp/zelmor-paquete.XXXXXX)
trap 'rm -rf "$ROOT"' EXIT
fail() { echo "FALLA: $*" >&2; exit 1; }

(cd "$BUILD_DIR" && cpack -G DEB -B "$ROOT/out" >"$ROOT/cpack.log" 2>&1) || { cat "$ROOT/cpack.log" >&2; fail "cpack"; }
DEB=$(ls "$ROOT"/out/zelmor_*.deb)
dpkg-deb -x "$DEB" "$ROOT/root"
dpkg-deb -f "$DEB" Depends | grep -q "libqt6sql6-psql" || fail "Depends sin los controladores SQL"

USR=$ROOT/root/usr
for f in bin/zelmor bin/zelmor-interfaz bin/zelmor-demo-db bin/zelmor-appserver lib/zelmor/CNmIbrax.pmdl \
         lib/systemd/system/zelmor-appserver.service share/man/man1/zelmor-appserver.1.gz \
         share/man/man1/zelmor-interfaz.1.gz share/applications/zelmor.desktop \
         share/zelmor/schema-postgresql.sql share/zelmor/zelmor.ini.example; do
  [ -e "$USR/$f" ] || [ -e "$USR/${f%.gz}" ] || fail "falta $f"
done
# Nothing may still point into the build tree.
if env -u LD_LIBRARY_PATH ldd "$USR/bin/zelmor-interfaz" "$USR/bin/zelmor-appserver" "$USR/lib/zelmor/CNmIbrax.pmdl" \
     | grep -E "not found|$BUILD_DIR"; then
  fail "librerías sin resolver o del árbol de compilación"
fi

export LD_LIBRARY_PATH= QT_QPA_PLATFORM=offscreen
"$USR/bin/zelmor-interfaz" --help | grep -q -- "--from" || fail "zelmor-interfaz --help"
"$USR/bin/zelmor-appserver" --help | grep -q -- "--agregar-usuario" || fail "zelmor-appserver --help"
"$USR/bin/zelmor-demo-db" --output "$ROOT/demo.sqlite" --movements 3000 >/dev/null
"$USR/bin/zelmor-interfaz" --database "$ROOT/demo.sqlite" --company 340 --quiet \
  --from 2026-01-01 --to 2026-01-31 --output "$ROOT/enero.txt" || fail "corrida de un mes"
[ -s "$ROOT/enero.txt" ] || fail "archivo de interfaz vacío"
echo "paquete $(basename "$DEB"): instalado y probado"
