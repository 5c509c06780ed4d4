#!/usr/bin/env bash
# Runs every fuzz target (or the ones named) for SECONDS each, in parallel at the lowest
# priority, in the clang build build-fuzz/. Prints executions, coverage and findings per target;
# each finding is kept under build-fuzz/fuzz/findings/<target>/ with the commands that replay it.
#   tools/fuzz.sh SECONDS [TARGET...]
set -euo pipefail
# SPDX-License-Identifier: Apache-2.0
cd "$(dirname "$0")/.."
ROOT=$PWD
case "${1:-}" in
  -h|--help) sed -n '2,5p' "$0" | sed 's/^# \{0,1\}//'; echo "Environment: FUZZ_JOBS, targets run at once (default half the cores)."; exit 0 ;;
esac
SECONDS_EACH=${1:-60}
shift || true
BUILD=$ROOT/build-fuzz
OUT=$BUILD/fuzz

case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "fuzz: SECONDS must be a whole number, not '$SECONDS_EACH'" >&2; exit 2 ;;
esac

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DZELMOR_FUZZ=ON >/dev/null
cmake --build "$BUILD" --target fuzz_all --parallel "${ZELMOR_JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$BUILD"/bin/fuzz_*; do targets+=("${exe##*/fuzz_}"); done
fi
for t in "${targets[@]}"; do
  [ -x "$BUILD/bin/fuzz_$t" ] || { echo "fuzz: no target '$t' (see fuzz/README.md)" >&2; exit 2; }
done

# Half the cores, so the machine stays usable; at least one.
jobs=${FUZZ_JOBS:-$(( $(nproc) / 2 ))}; [ "$jobs" -ge 1 ] || jobs=1
echo "Fuzzing ${#targets[@]} targets for ${SECONDS_EACH}s each, $jobs at a time (logs in $OUT/logs)"

run_one() {
  local t=$1 seconds=$2 out=$3 root=$4
  mkdir -p "$out/corpus/$t" "$out/findings/$t" "$out/logs" "$out/tmp"
  # New inputs go to the working corpus; the repository's seeds are read only.
  TMPDIR=$out/tmp nice -n 19 "$out/../bin/fuzz_$t" "$out/corpus/$t" "$root/fuzz/corpus/$t" \
    -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/findings/$t/" >"$out/logs/$t.log" 2>&1 || true
}
export -f run_one
# Findings of this run are the files newer than this mark (earlier ones stay for reference).
mkdir -p "$OUT/logs"
touch "$OUT/logs/.start"
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$SECONDS_EACH" "$OUT" "$ROOT"

status=0
printf '\n%-16s %14s %8s %8s  %s\n' target executions edges features findings
for t in "${targets[@]}"; do
  log=$OUT/logs/$t.log
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  [ -n "$execs" ] || execs=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#' || true)
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  features=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*$' || true)
  mapfile -t found < <(find "$OUT/findings/$t" -type f -newer "$OUT/logs/.start" 2>/dev/null)
  printf '%-16s %14s %8s %8s  %s\n' "$t" "${execs:-?}" "${edges:-?}" "${features:-?}" "${#found[@]}"
  for f in "${found[@]}"; do
    status=1
    kind=${f##*/}; kind=${kind%-*}   # crash, leak, timeout, oom or slow-unit
    echo "    finding ($kind): $f"
    echo "      replay:  $BUILD/bin/fuzz_$t $f"
    echo "      g++:     build/bin/fuzz_replay_$t $f"
    grep -m1 -E 'FUZZ CHECK FAILED|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' "$log" | sed 's/^/      /' || true
  done
done
exit $status
