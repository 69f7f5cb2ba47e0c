#!/usr/bin/env bash
# Fails when a source file includes a header of a higher layer (or a peer subsystem), so that the
# one-way dependencies of the build also hold for header-only includes.
#
#   scripts/check-layers.sh [SRC_DIR]     (default: src next to this script)
#
# Layers, lowest first; a folder may include its own headers and those of lower layers only.
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}

rank() {
  case "$1" in
    platform) echo 0 ;;
    model) echo 1 ;;
    board) echo 2 ;;
    rings | characters | presentation | services) echo 3 ;;
    game_flow) echo 4 ;;
    daily) echo 5 ;;
    scene) echo 6 ;;
    driver) echo 7 ;;
    tools | render) echo 8 ;;
    app | web) echo 9 ;;
    *) echo -1 ;;
  esac
}

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  layer=${rel%%/*}
  own=$(rank "$layer")
  if [ "$own" -lt 0 ]; then
    echo "$rel: folder '$layer' is not a known layer" >&2
    status=1
    continue
  fi
  line_no=0
  while IFS= read -r line; do
    line_no=$((line_no + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == ../* || $target == ./* ]]; then
      echo "$rel:$line_no: relative include \"$target\": name headers from the source root" >&2
      status=1
      continue
    fi
    [[ $target == */* ]] || continue  # a header next to the file, or a system one in quotes
    to=${target%%/*}
    [ "$to" = "$layer" ] && continue
    their=$(rank "$to")
    [ "$their" -lt 0 ] && continue  # not one of ours (a library's own folder)
    if [ "$their" -ge "$own" ]; then
      echo "$rel:$line_no: $layer includes \"$target\" of the layer above or beside it ($to)" >&2
      status=1
    fi
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$status" -eq 0 ]; then echo "layers: every include points down"; fi
exit "$status"
