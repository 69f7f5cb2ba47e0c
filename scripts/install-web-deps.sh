#!/usr/bin/env bash
# Installs what the browser build and its test need that is not there yet (Debian's emscripten with
# the acorn module its optimiser uses, node and npm, chromium for the browser test), then the npm
# packages pinned in web/package-lock.json when web/node_modules is missing. Quiet when all is present.
set -euo pipefail
cd "$(dirname "$0")/.."
packages=(emscripten node-acorn nodejs npm chromium)
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
if [ ! -d web/node_modules ]; then
  (cd web && npm ci --no-audit --no-fund --loglevel=error)
fi
