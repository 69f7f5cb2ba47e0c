#!/usr/bin/env bash
# Fails when a source file includes a header its layer may not reach, so that the one-way
# dependencies of the build also hold for header-only includes. The layers and what each may
# include are the rows of the layer table, which the build reads for its links too.
#
#   scripts/check-layers.sh [SRC_DIR [TABLE]]   (defaults: src and cmake/Layers.txt next to this script)
#
# A folder may include its own headers and those of the folders its row names, and of theirs in
# turn; a header of a folder that reaches this one is an upward include, any other of ours a
# sideways one. Headers are named from the source root ("board/BoardLayout.h"), never by a relative
# path. Includes that point up on purpose are listed in the table, file by file ("allow" rows).
set -euo pipefail
here=$(dirname "$0")
src=${1:-"$here/../src"}
table=${2:-"$here/../cmake/Layers.txt"}
src=${src%/}

declare -A below=() reach=() allowed=()
folders=()
while read -r first second rest; do
  [[ -z $first || $first == \#* ]] && continue
  if [ "$first" = allow ]; then
    allowed["$second $rest"]=1
    continue
  fi
  folders+=("$first")
  [ "$rest" = - ] && rest=""
  below[$first]=$rest
done <"$table"

# Every folder each folder reaches through the rows, below it or further down.
for f in "${folders[@]}"; do
  seen=" " todo=(${below[$f]})
  while [ ${#todo[@]} -gt 0 ]; do
    g=${todo[0]}
    todo=("${todo[@]:1}")
    if [ -z "${below[$g]+set}" ]; then
      echo "$table: $f may include '$g', which has no row" >&2
      exit 2
    fi
    [[ $seen == *" $g "* ]] && continue
    seen+="$g "
    todo+=(${below[$g]})
  done
  reach[$f]=$seen
done

# The table's folder that holds PATH (the longest row that is a prefix of it), or nothing.
folder_of() {
  local path=$1 best="" f
  for f in "${folders[@]}"; do
    if [[ $path == "$f"/* && ${#f} -gt ${#best} ]]; then best=$f; fi
  done
  echo "$best"
}

# Whether the first part of PATH is one of our folders (so an unknown sub-folder is ours too).
ours() {
  local top=${1%%/*} f
  for f in "${folders[@]}"; do [ "${f%%/*}" = "$top" ] && return 0; done
  return 1
}

status=0
while IFS= read -r -d '' file; do
  rel=${file#"$src"/}
  layer=$(folder_of "$rel")
  if [ -z "$layer" ]; then
    echo "$rel: folder '$(dirname "$rel")' is not a known layer (add a row to the layer table)" >&2
    status=1
    continue
  fi
  line_no=0
  while IFS= read -r line; do
    line_no=$((line_no + 1))
    [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([^\"]+)\" ]] || continue
    target=${BASH_REMATCH[1]}
    if [[ $target == ../* || $target == ./* || $target == */../* || $target == */./* ]]; then
      echo "$rel:$line_no: relative include \"$target\": name headers from the source root" >&2
      status=1
      continue
    fi
    [[ $target == */* ]] || continue  # a header next to the file, or a system one in quotes
    to=$(folder_of "$target")
    if [ -z "$to" ]; then
      ours "$target" || continue  # not one of ours (a library's own folder)
      echo "$rel:$line_no: $layer includes \"$target\" of '$(dirname "$target")', which is not a known layer" >&2
      status=1
      continue
    fi
    [ "$to" = "$layer" ] && continue
    [[ ${reach[$layer]} == *" $to "* ]] && continue
    [ -n "${allowed["$rel $target"]+set}" ] && continue
    if [[ ${reach[$to]} == *" $layer "* ]]; then
      echo "$rel:$line_no: $layer includes \"$target\" of $to, a layer above it" >&2
    else
      echo "$rel:$line_no: $layer includes \"$target\" of $to, a layer beside it that it does not build on" >&2
    fi
    status=1
  done <"$file"
done < <(find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if [ "$status" -eq 0 ]; then echo "layers: every include points down"; fi
exit "$status"
