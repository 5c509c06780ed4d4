#!/usr/bin/env bash
# The host window with the plug-in on the demo database: tools/gui.sh <build-dir> [host options]
# The demo database has no password: ZELMOR_PASSWORD is set empty unless it is already set.
# Against a database with a password, export it, or run bin/zelmor to be asked in a dialog.
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$1; shift
# shellcheck source=tools/demo-config.sh
source "$(dirname "$0")/demo-config.sh"
INI=$(demo_config "$BUILD_DIR")
export ZELMOR_PASSWORD=${ZELMOR_PASSWORD-}
exec "$BUILD_DIR/bin/zelmor" --config "$INI" --alias ZELMOR --user ADMIN --company 340 "$@"
