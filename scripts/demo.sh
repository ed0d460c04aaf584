#!/usr/bin/env bash
# Builds the program and the add-in (release), registers the add-in with the IDE stand-in and
# plays the demo scenario on the sample project. Only what the demo plays is built: no tests, no
# benchmarks. BREVANTO_JOBS sets how many compilers run at once (default: half the processors, so
# that a shared machine stays usable).
set -euo pipefail
# A registry file named by the caller is the caller's file: a relative name is taken from the
# folder the demo was started in, before the demo moves to the project's folder.
if [[ -n "${BREVANTO_REGISTRY:-}" && "$BREVANTO_REGISTRY" != /* ]]; then
  export BREVANTO_REGISTRY="$PWD/$BREVANTO_REGISTRY"
fi
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs="${BREVANTO_JOBS:-$(( ($(nproc) + 1) / 2 ))}"
cmake --preset release >/dev/null
cmake --build --preset release --target brevanto --parallel "$jobs"
# The registry the demo registers the add-in into: the file BREVANTO_REGISTRY names, kept as it
# is, or else a file of the demo's own, made anew at every run.
if [[ -z "${BREVANTO_REGISTRY:-}" ]]; then
  # Every run starts from a fresh installation's settings, as it starts from a fresh copy of the
  # samples: a library the last run left registered would point into the old copy.
  export BREVANTO_REGISTRY="$PWD/build/release/demo-registry.reg"
  rm -f "$BREVANTO_REGISTRY"
fi
work=build/release/demo
rm -rf "$work" && mkdir -p "$work" && cp -r samples/. "$work"/
build/release/bin/brevanto register
build/release/bin/brevanto run "$work/demo.scenario"
