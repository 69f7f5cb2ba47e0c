#!/usr/bin/env bash
# Installs, builds and runs every test, in the normal and in the sanitizer build, then builds the
# browser version and runs its browser test.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset"
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$jobs"
done
echo "== web"
bash scripts/install-web-deps.sh
# Emscripten's JavaScript optimiser finds acorn through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web
# The browser's navigation surface against the native one, then the page played in Chromium.
bash tests/web/nav_check.sh build/release
bash scripts/test-web.sh
