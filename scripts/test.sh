#!/usr/bin/env bash
# Builds everything with the sanitizers on and runs every test. BREVANTO_JOBS sets how many
# compilers and how many tests run at once (on a shared machine, fewer than it has processors);
# unset, the build takes every processor and ctest runs as many tests at once as the test preset
# says. Arguments go to ctest (`-R Globals` runs the tests whose names hold "Globals").
set -euo pipefail
cd "$(dirname "$0")/.."
build_jobs=()
test_jobs=()
if [[ -n "${BREVANTO_JOBS:-}" ]]; then
  if [[ ! "$BREVANTO_JOBS" =~ ^[1-9][0-9]*$ ]]; then
    echo "scripts/test.sh: BREVANTO_JOBS must be a whole number from 1 up, not \"$BREVANTO_JOBS\"" >&2
    exit 2
  fi
  build_jobs=(--parallel "$BREVANTO_JOBS")
  test_jobs=(-j "$BREVANTO_JOBS")
fi
bash scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug "${build_jobs[@]}"
ctest --preset debug "${test_jobs[@]}" "$@"
