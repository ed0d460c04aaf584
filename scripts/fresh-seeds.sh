#!/usr/bin/env bash
# Runs every test as scripts/test.sh does, but each randomised test draws a fresh seed and each
# property tries BREVANTO_CASES cases (1000 unless set) instead of 100: run it before landing a
# change to a generator or a property. A test that fails prints its seed ("This run's seed is
# ..."); `BREVANTO_SEEDS=SEED RC_PARAMS="max_success=CASES"` before the failing test program draws
# the same cases again, and the case it found belongs in a fixed test beside the property.
# Arguments go to ctest (`-R Globals`, or `--repeat until-fail:5` for five seeds a test).
set -euo pipefail
cd "$(dirname "$0")/.."
cases="${BREVANTO_CASES:-1000}"
if [[ ! "$cases" =~ ^[1-9][0-9]*$ ]]; then
  echo "scripts/fresh-seeds.sh: BREVANTO_CASES must be a whole number from 1 up, not \"$cases\"" >&2
  exit 2
fi
export BREVANTO_SEEDS=fresh
export RC_PARAMS="max_success=$cases"
exec bash scripts/test.sh "$@"
