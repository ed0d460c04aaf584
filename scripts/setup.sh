#!/usr/bin/env bash
# Installs every Debian package the build needs. Quick when everything is already there.
set -euo pipefail
packages=(cmake ninja-build g++ pkg-config ccache libsqlite3-dev libicu-dev libfmt-dev
          libgtest-dev libgmock-dev libbenchmark-dev librapidcheck-dev libcli11-dev clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
