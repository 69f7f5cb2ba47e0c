#!/usr/bin/env bash
# Installs, builds and runs every test, in the normal and in the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset"
  bash scripts/build.sh "$preset"
  ctest --preset "$preset" -j "$jobs"
done
