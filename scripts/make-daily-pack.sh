#!/usr/bin/env bash
# Makes the daily puzzle pack again: one generated, checked and played level a day from the first
# release on, written to resources/DailyLevels/Daily_YYYY-MM-DD.json (the game builds them in).
# The same days give the same pack. Extra arguments go to `hexharbor-levels daily` (--from, --days).
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f build/release/build.ninja ]; then
  cmake --build --preset release --target hexharbor-levels >/dev/null
else
  bash scripts/build.sh release >/dev/null
fi
out=resources/DailyLevels
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Into a fresh folder first: a run that fails leaves the pack as it was.
build/release/hexharbor-levels daily --out "$tmp" "$@" >"$tmp/log.txt" || { cat "$tmp/log.txt" >&2; exit 1; }
mkdir -p "$out"
rm -f "$out"/Daily_*.json
mv "$tmp"/Daily_*.json "$out"/
tail -n 1 "$tmp/log.txt"
# Each day's island, rating and water, for the docs.
grep -v ' days\? from ' "$tmp/log.txt" >docs/daily_pack.txt
