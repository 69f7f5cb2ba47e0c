#!/usr/bin/env bash
# The layer check itself: it must pass a tree whose includes point down and fail one that includes
# upward, sideways between subsystems, or by a relative path.
set -euo pipefail
check="$(dirname "$0")/../scripts/check-layers.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/platform/core" "$tmp/src/board" "$tmp/src/rings" "$tmp/src/characters" "$tmp/src/game_flow"
  printf '#include "platform/core/Math.h"\n#include <vector>\n' >"$tmp/src/board/Tile.h"
  printf '#include "board/Tile.h"\n#include "rings/Other.h"\n' >"$tmp/src/rings/Ring.h"
  printf '#include "rings/Ring.h"\n#include "characters/Walker.h"\n' >"$tmp/src/game_flow/Flow.cpp"
  : >"$tmp/src/characters/Walker.h"
}

expect() {  # expect PASS|FAIL DESCRIPTION
  local want=$1 what=$2 got=PASS
  bash "$check" "$tmp/src" >"$tmp/out" 2>&1 || got=FAIL
  if [ "$got" != "$want" ]; then
    echo "layer check: $what: expected $want, got $got"; cat "$tmp/out"; exit 1
  fi
}

make_tree
expect PASS "includes that point down"
printf '#include "game_flow/Flow.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "board including the game flow"
grep -q 'board/Tile.h:3: board includes "game_flow/Flow.h"' "$tmp/out" || { cat "$tmp/out"; exit 1; }

make_tree
printf '#include "characters/Walker.h"\n' >>"$tmp/src/rings/Ring.h"
expect FAIL "rings including characters (peers)"

make_tree
printf '  #  include "../game_flow/Flow.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "a relative include"
echo "layer check: all cases behave"
