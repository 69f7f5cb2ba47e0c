#!/usr/bin/env bash
# Installs, builds and starts the game. Extra arguments go to the game. Only the game is built: the
# tests and benchmarks are for scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
if grep -qx 'HH_BUILD_APP:BOOL=ON' build/release/CMakeCache.txt; then
  cmake --build --preset release --target hexharbor
  exec build/release/src/app/hexharbor "$@"
fi
# Configured without the desktop game: the game without a window.
cmake --build --preset release --target hexharbor-headless
exec build/release/hexharbor-headless "$@"
