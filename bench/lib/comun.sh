# shellcheck shell=bash
# Set-up the benchmark scripts share; sourced by them (and by bench/run.sh), never run. Lives
# below bench/ so that bench/run.sh does not take it for a benchmark.
# shellcheck source=tests/pg.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/pg.sh"

# The server of ZELMOR_PG_HOST, else a throw-away one. bench/run.sh starts one for every
# script; pg_stop stops only a server started by the same shell, so a script may trap it
# whether or not it started one.
bench_pg() { [ -n "${ZELMOR_PG_HOST:-}" ] || pg_start; }

# Prints the path of the 1,000,000-movement demo database of 2026 the benchmarks read, made once
# per build folder (a million rows take a while) and kept for the next run; the generator
# writes it whole or not at all.
bench_demo_1m() {
  local build_dir=$1 db=$1/bench-data/demo-1m.sqlite
  if [ ! -f "$db" ]; then
    mkdir -p "$(dirname "$db")"
    [ -x "$build_dir/bin/zelmor-demo-db" ] || cmake --build "$build_dir" --target zelmor-demo-db >/dev/null
    "$build_dir/bin/zelmor-demo-db" --output "$db" --movements 1000000 --year 2026 >/dev/null
  fi
  echo "$db"
}
