#!/usr/bin/env bash
# The host under Xvfb with the plug-in on the demo database, saved as screenshots/host.png:
#   tools/screenshot.sh <build-dir> [host options]
set -euo pipefail
BUILD_DIR=$1; shift
ROOT=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=tools/demo-config.sh
source "$ROOT/tools/demo-config.sh"
INI=$(demo_config "$BUILD_DIR")
OUT=$ROOT/screenshots/host.png
mkdir -p "$(dirname "$OUT")"
export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-}
export ZELMOR_HOST="$BUILD_DIR/bin/zelmor" ZELMOR_INI="$INI" ZELMOR_OUT="$OUT"
# The host quits by itself a while after its window shows; the picture is taken halfway.
xvfb-run -a -s "-screen 0 1024x640x24" bash -c '
  set -euo pipefail
  "$ZELMOR_HOST" --config "$ZELMOR_INI" --alias ZELMOR --user ADMIN --company 340 \
      --quit-after 6000 "$@" &
  host=$!
  sleep 3
  import -window root "$ZELMOR_OUT"
  wait "$host"
' bash "$@"
echo "Screenshot: $OUT"
