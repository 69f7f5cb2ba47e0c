#!/usr/bin/env bash
# Installs what the browser build and its test need that is not there yet (Debian's emscripten with
# the acorn module its optimiser uses, node and npm, chromium for the browser test), then the npm
# packages pinned in web/package-lock.json when web/node_modules is missing. Quiet when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."
# A package is wanted only when what it brings is not there (node and npm may come from elsewhere).
missing=()
want() {  # PACKAGE TEST...
  local p=$1
  shift
  "$@" >/dev/null 2>&1 || missing+=("$p")
}
want emscripten command -v em++
want node-acorn test -d /usr/share/nodejs/acorn
want nodejs command -v node
want npm command -v npm
want chromium command -v chromium
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ! -d web/node_modules ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
