#!/usr/bin/env bash
# The browser build's walkable surface against the native one: builds tests/web/nav_walk.cpp twice
# (natively on Detour, and with em++ on the page's navigation module through web/nav/navbridge.js),
# walks the same agents over real levels' hexagons with both (the browser one in node, on the very
# files the site serves, and once in headless Chromium) and compares what they print.
# When the browser build's site is there (HH_WEB_SITE, default build/web/site), whole levels
# (HH_NAV_GAME_LEVELS, default "2 15") are also played in it and in the native game, and their event
# lines compared.
#   bash tests/web/nav_check.sh [NATIVE_BUILD_DIR]   (default build/release, configured already)
# Levels: HH_NAV_LEVELS (default "2 10 15"); tolerance: HH_NAV_TOLERANCE world units (default 0.001).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
native=${1:-build/release}
out=build/webnav-check
levels=${HH_NAV_LEVELS:-"2 10 15"}
tolerance=${HH_NAV_TOLERANCE:-0.001}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

if [ ! -f "$native/CMakeCache.txt" ]; then
  echo "nav_check: no native build in $native (cmake --preset release first)" >&2
  exit 2
fi
if [ ! -f web/node_modules/@recast-navigation/wasm/dist/recast-navigation.wasm.wasm ]; then
  (cd web && npm ci --no-audit --no-fund)
fi
mkdir -p "$out/include"
ln -sfn /usr/include/glm "$out/include/glm"

# The site's navigation files, made as the web build makes them.
cmake -DNPM="$root/web/node_modules/@recast-navigation" -DSRC="$root/web/nav" -DOUT="$root/$out/nav" \
  -P web/nav/copy-site.cmake

defs=(-DGLM_FORCE_RADIANS -DGLM_ENABLE_EXPERIMENTAL)
cmake --build "$native" --target hh_nav_detour hexharbor-script hexharbor-levels -j 4 > /dev/null
g++ -std=c++20 -O2 "${defs[@]}" -Isrc tests/web/nav_walk.cpp \
  "$native/libhh_nav_detour.a" "$native/libhh_platform.a" -lDetourCrowd -lDetour -o "$out/nav_walk_native"

web_sources=(tests/web/nav_walk.cpp src/platform/navigation/WebNavSurface.cpp
             src/platform/navigation/NavHexMesh.cpp src/platform/outside/Services.cpp)
stamp="$out/nav_walk_web.js"
if [ ! -f "$stamp" ] || [ -n "$(find "${web_sources[@]}" web/nav/navbridge.js src/platform/navigation \
     src/board/BoardLayout.h -newer "$stamp" 2>/dev/null | head -1)" ]; then
  mkdir -p "$out/obj"
  objects=()
  for src in "${web_sources[@]}"; do
    obj="$out/obj/$(basename "$src" .cpp).o"
    em++ -std=c++20 -O2 -fexceptions "${defs[@]}" -Isrc -isystem "$out/include" -c "$src" -o "$obj"
    objects+=("$obj")
  done
  link=(em++ -O2 -fexceptions "${objects[@]}" --js-library web/nav/navbridge.js -sMODULARIZE=1
        -sEXPORT_NAME=createNavWalk -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
  "${link[@]}" -sENVIRONMENT=web -o "$out/nav_walk_browser.js"
  "${link[@]}" -sENVIRONMENT=node -o "$stamp"
fi

status=0
for level in $levels; do
  file=resources/LevelDatas/LevelData_$level.json
  mapfile -t tiles < <(node -e '
    const l = JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"));
    for (const h of l.ListOfHexagonProperties) console.log(`${h.Row},${h.Column}`);' "$file")
  "$out/nav_walk_native" "${tiles[@]}" > "$out/level$level.native.txt"
  node tests/web/nav_run.mjs "$out" "${tiles[@]}" > "$out/level$level.web.txt" 2> "$out/level$level.web.err"
  # The bridge says so when it cannot read the agents in bulk.
  if [ -s "$out/level$level.web.err" ]; then cat "$out/level$level.web.err" >&2; status=1; fi
  echo -n "level $level (${#tiles[@]} hexagons), node: "
  node tests/web/nav_compare.mjs "$out/level$level.native.txt" "$out/level$level.web.txt" "$tolerance" || status=1
  # In the browser once: the page loads the module as the game's page does.
  if [ "$level" = "${levels%% *}" ]; then
    node tests/web/nav_browser.mjs "$out" "${tiles[@]}" \
      > "$out/level$level.browser.txt" || status=1
    echo -n "level $level (${#tiles[@]} hexagons), chromium: "
    node tests/web/nav_compare.mjs "$out/level$level.native.txt" "$out/level$level.browser.txt" "$tolerance" || status=1
  fi
done

site=${HH_WEB_SITE:-build/web/site}
if [ -f "$site/hexharbor.js" ] && [ -f "$site/nav/loader.js" ]; then
  node tests/web/nav_game.mjs "$site" "$native" ${HH_NAV_GAME_LEVELS:-2 15} || status=1
else
  echo "no browser build in $site: whole levels in the browser not played"
fi
exit $status
