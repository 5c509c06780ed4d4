# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=bash
# Set-up the benchmark scripts share; sourced by them (and by bench/run.sh), never run. Lives
# below bench/ so that bench/run.sh does not take it for a benchmark.
# shellcheck source=tests/pg.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/pg.sh"

# The server of ZELMOR_PG_HOST, else a throw-away one. bench/run.sh starts one for every
# script; pg_stop stops only a server started by the same shell, so a script may trap it
# whether or not it started one.
bench_pg() { [ -n "${ZELMOR_PG_HOST:-}" ] || pg_start; }

# Prints the path of a demo database of 2026 with the given number of movements, made once per
# build folder (millions of rows take a while) and kept beside the build for the next run; the
# generator writes it whole or not at all.
bench_demo() {
  local build_dir=$1 movements=$2 db
  db=$1/bench-data/demo-$(bench_size_label "$movements").sqlite
  if [ ! -f "$db" ]; then
    mkdir -p "$(dirname "$db")"
    [ -x "$build_dir/bin/zelmor-demo-db" ] || cmake --build "$build_dir" --target zelmor-demo-db >/dev/null
    "$build_dir/bin/zelmor-demo-db" --output "$db" --movements "$movements" --year 2026 >/dev/null
  fi
  echo "$db"
}

# 250000 -> 250k, 1000000 -> 1m, 4000000 -> 4m.
bench_size_label() {
  local n=$1
  if [ $((n % 1000000)) -eq 0 ]; then echo "$((n / 1000000))m"; else echo "$((n / 1000))k"; fi
}

bench_demo_1m() { bench_demo "$1" 1000000; }
