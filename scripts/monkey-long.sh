#!/usr/bin/env bash
# The monkey over fresh seeds, for as long as you like; not part of CI, which runs a fixed set of
# seeds. Each seed is printed before its run, and a failing run prints the command that replays it.
#
#   scripts/monkey-long.sh [--runs N] [--levels N] [--build-dir DIR]
#
# Defaults: 10 runs of 1000 levels each in build/release (build it first:
# cmake --preset release && cmake --build --preset release). Exits non-zero if any run failed.
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10
levels=1000
build=build/release
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --levels) levels="$2"; shift 2 ;;
    --build-dir) build="$2"; shift 2 ;;
    -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
    *) echo "monkey-long.sh: unknown argument $1" >&2; exit 2 ;;
  esac
done

bin="$build/hexharbor_tests"
if [ ! -x "$bin" ]; then
  echo "monkey-long.sh: $bin is not built (cmake --preset release && cmake --build --preset release)" >&2
  exit 2
fi

failed=()
for ((i = 1; i <= runs; i++)); do
  seed=$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')
  echo "monkey-long.sh: run $i of $runs, seed $seed"
  replay="HH_MONKEY_SEED=$seed HH_MONKEY_LEVELS=$levels $bin --gtest_filter=Monkey.SeedFromTheEnvironment"
  if out=$(HH_MONKEY_SEED="$seed" HH_MONKEY_LEVELS="$levels" "$bin" \
             --gtest_filter=Monkey.SeedFromTheEnvironment 2>&1); then
    grep '^monkey:' <<< "$out" || true
  else
    echo "$out" | grep -v '^\[' || true
    echo "monkey-long.sh: seed $seed FAILED; replay with:"
    echo "  $replay"
    failed+=("$seed")
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "monkey-long.sh: ${#failed[@]} of $runs runs failed, seeds: ${failed[*]}"
  exit 1
fi
echo "monkey-long.sh: all $runs runs passed"
