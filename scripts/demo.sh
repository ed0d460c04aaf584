#!/usr/bin/env bash
# Builds the release configuration, registers the add-in with the IDE stand-in and plays the
# demo scenario on the sample project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release
export BREVANTO_REGISTRY="${BREVANTO_REGISTRY:-$PWD/build/release/demo-registry.reg}"
work=build/release/demo
rm -rf "$work" && mkdir -p "$work" && cp -r samples/. "$work"/
build/release/bin/brevanto register
build/release/bin/brevanto run "$work/demo.scenario"
