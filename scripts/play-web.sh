#!/usr/bin/env bash
# Builds the browser version (installing what is missing) and serves build/web/site, by default on
# http://127.0.0.1:8080/.
#
#   bash scripts/play-web.sh [--port N] [--host ADDRESS] [--build-only]
#
# --host 0.0.0.0 lets a phone on the same network open it (see the README: a phone gets the offline
# copy and the home-screen install only over https). --build-only builds and stops.
set -euo pipefail
cd "$(dirname "$0")/.."
port=8080
host=127.0.0.1
build_only=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --host) host=$2; shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "play-web.sh: unexpected argument \"$1\"" >&2; exit 2 ;;
  esac
done

# The web toolchain: its own install step where there is one, else the common one.
if [ -f scripts/install-web-deps.sh ]; then
  bash scripts/install-web-deps.sh
else
  bash scripts/install-deps.sh
fi
for tool in em++ node npm; do
  command -v "$tool" >/dev/null || { echo "play-web.sh: $tool is missing (Debian: emscripten, nodejs, npm)" >&2; exit 1; }
done
# The page's navigation module and the browser test's driver, pinned by web/package-lock.json.
if [ ! -f web/node_modules/.package-lock.json ] || [ web/package-lock.json -nt web/node_modules/.package-lock.json ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
# Emscripten's JavaScript optimiser finds acorn through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cmake --preset web >/dev/null
cmake --build --preset web ${HH_JOBS:+-j "$HH_JOBS"}
[ -f build/web/site/index.html ] && [ -f build/web/site/hexharbor.wasm ] ||
  { echo "play-web.sh: the build left no site in build/web/site" >&2; exit 1; }
[ "$build_only" = 1 ] && exit 0
exec node web/serve.mjs build/web/site --host "$host" --port "$port"
