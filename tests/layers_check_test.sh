#!/usr/bin/env bash
# The layer check itself, on small trees checked against the real layer table: it must pass a tree
# whose includes point down and fail each kind of bad include with a message that names it.
set -euo pipefail
root="$(dirname "$0")/.."
check="$root/scripts/check-layers.sh"
table="$root/cmake/Layers.txt"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_tree() {
  rm -rf "$tmp/src"
  mkdir -p "$tmp/src/platform/core" "$tmp/src/platform/physics" "$tmp/src/platform/world" \
    "$tmp/src/board" "$tmp/src/rings" "$tmp/src/characters" "$tmp/src/game_flow" "$tmp/src/services"
  printf '#include <vector>\n' >"$tmp/src/platform/core/Math.h"
  printf '#include "platform/core/Math.h"\n' >"$tmp/src/platform/physics/Physics.h"
  printf '#include "platform/physics/Physics.h"\n' >"$tmp/src/platform/world/World.h"
  printf '#include "platform/core/Math.h"\n#include <vector>\n' >"$tmp/src/board/Tile.h"
  printf '#include "board/Tile.h"\n#include "rings/Other.h"\n#include "Near.h"\n' >"$tmp/src/rings/Ring.h"
  printf '#include "rings/Ring.h"\n#include "characters/Walker.h"\n#include "nlohmann/json.hpp"\n' \
    >"$tmp/src/game_flow/Flow.cpp"
  printf '#include "platform/world/World.h"\n' >"$tmp/src/services/AdBanner.h"
  : >"$tmp/src/characters/Walker.h"
}

# expect PASS|FAIL DESCRIPTION [MESSAGE]: the check's verdict, and a line of its output.
expect() {
  local want=$1 what=$2 message=${3:-} got=PASS
  bash "$check" "$tmp/src" "$table" >"$tmp/out" 2>&1 || got=FAIL
  if [ "$got" != "$want" ]; then
    echo "layer check: $what: expected $want, got $got"; cat "$tmp/out"; exit 1
  fi
  if [ -n "$message" ] && ! grep -qF -- "$message" "$tmp/out"; then
    echo "layer check: $what: no line saying: $message"; cat "$tmp/out"; exit 1
  fi
}

make_tree
expect PASS "includes that point down" "every include points down"

make_tree
printf '#include "game_flow/Flow.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "board including the game flow (upward)" \
  'board/Tile.h:3: board includes "game_flow/Flow.h" of game_flow, a layer above it'

make_tree
printf '#include "characters/Walker.h"\n' >>"$tmp/src/rings/Ring.h"
expect FAIL "rings including characters (peers)" \
  'rings/Ring.h:4: rings includes "characters/Walker.h" of characters, a layer beside it'

make_tree
printf '#include "board/BoardLayout.h"\n' >>"$tmp/src/services/AdBanner.h"
expect FAIL "the ad components including the board (they build on the platform only)" \
  'services/AdBanner.h:2: services includes "board/BoardLayout.h" of board, a layer beside it'

make_tree
printf '#include "platform/world/World.h"\n' >>"$tmp/src/platform/core/Math.h"
expect FAIL "the platform's core including its world (upward inside the platform)" \
  'platform/core/Math.h:2: platform/core includes "platform/world/World.h" of platform/world, a layer above it'

make_tree
printf '#include "platform/world/World.h"\n' >"$tmp/src/platform/physics/Contacts.cpp"
expect FAIL "a part of the world including it from a file the table does not allow" \
  'platform/physics/Contacts.cpp:1: platform/physics includes "platform/world/World.h" of platform/world, a layer above it'
# ... and the same include from the file the table allows it to.
make_tree
printf '#include "platform/world/World.h"\n' >"$tmp/src/platform/physics/Physics.cpp"
grep -q '^allow platform/physics/Physics.cpp  *platform/world/World.h' "$table" ||
  { echo "layer check: the table no longer allows physics its world"; exit 1; }
expect PASS "the one include the table allows"

make_tree
printf '  #  include "../game_flow/Flow.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "a relative include" 'board/Tile.h:3: relative include "../game_flow/Flow.h"'

make_tree
printf '#include "board/../game_flow/Flow.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "a relative step inside the path" 'relative include "board/../game_flow/Flow.h"'

make_tree
mkdir -p "$tmp/src/widgets"
: >"$tmp/src/widgets/Knob.h"
expect FAIL "a source folder with no row" "widgets/Knob.h: folder 'widgets' is not a known layer"

make_tree
printf '#include "platform/gadgets/Spring.h"\n' >>"$tmp/src/board/Tile.h"
expect FAIL "an include of an unknown platform folder" \
  "board/Tile.h:3: board includes \"platform/gadgets/Spring.h\" of 'platform/gadgets', which is not a known layer"

# A table that names a folder it has no row for is refused.
make_tree
sed 's/^model  *hh_model  *platform\/world/model hh_model platform\/nowhere/' "$table" >"$tmp/table"
if bash "$check" "$tmp/src" "$tmp/table" >"$tmp/out" 2>&1 || ! grep -q "'platform/nowhere', which has no row" "$tmp/out"; then
  echo "layer check: a table with a missing row was not refused"; cat "$tmp/out"; exit 1
fi
echo "layer check: all cases behave"
