#!/usr/bin/env bash
# Runs every benchmark script in this folder (bench/<name>.sh <build-dir>); each measures its
# baseline in the same run and prints ratios against it.
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
BUILD_DIR=$1; shift
cd "$(dirname "$0")/.."
# One PostgreSQL server for every script rather than one each.
# shellcheck source=bench/lib/comun.sh
source bench/lib/comun.sh
bench_pg
trap pg_stop EXIT
found=0
for script in bench/*.sh; do
  [ "$(basename "$script")" = run.sh ] && continue
  found=1
  echo "== $(basename "$script" .sh)"
  bash "$script" "$BUILD_DIR" "$@"
done
[ $found = 1 ] || echo "No benchmarks yet."
