#!/usr/bin/env bash
# ./run help prints the usage (the script's opening comment) and no line of its code; an unknown
# command prints the same on stderr and exits with 2. Regression: "set -euo pipefail" came out
# after the usage text.
set -u
# SPDX-License-Identifier: Apache-2.0
run=$1
fail() { echo "FAIL: $*" >&2; exit 1; }

out=$("$run" help) || fail "./run help exited with $?"
[ -n "$out" ] || fail "no usage text"
for command in demo test gui screenshot bench build help; do
  grep -q "^  \./run $command " <<<"$out" || fail "the usage does not name '$command'"
done
# Every printed line is a line of the opening comment, without its "# ".
comment=$(sed -n '2,/^[^#]/{/^#/!q;s/^# \{0,1\}//p}' "$run")
[ "$out" = "$comment" ] || fail "usage differs from the opening comment"
while IFS= read -r line; do
  grep -qxF -- "# $line" "$run" || grep -qxF -- "#$line" "$run" || fail "not a comment line: $line"
done <<<"$out"

err=$("$run" no-such-command 2>&1 >/dev/null)
code=$?
[ "$code" -eq 2 ] || fail "an unknown command exited with $code"
[ "$err" = "$out" ] || fail "an unknown command did not print the usage on stderr"

# A ZELMOR_JOBS that is not a count stops the build before anything runs.
err=$(ZELMOR_JOBS=cuatro "$run" build 2>&1)
code=$?
[ "$code" -eq 2 ] || fail "ZELMOR_JOBS=cuatro exited with $code"
grep -q "ZELMOR_JOBS" <<<"$err" || fail "ZELMOR_JOBS=cuatro: '$err'"
echo "ok"
