#!/usr/bin/env bash
# Installs, builds and starts the game. Extra arguments go to the game.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh release
if [ -x build/release/src/app/hexharbor ]; then
  exec build/release/src/app/hexharbor "$@"
fi
exec build/release/hexharbor-headless "$@"
