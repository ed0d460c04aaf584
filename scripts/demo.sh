#!/usr/bin/env bash
# Builds the release configuration, registers the add-in with the IDE stand-in and plays the
# demo scenario on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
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
