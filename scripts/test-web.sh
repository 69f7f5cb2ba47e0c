#!/usr/bin/env bash
# Builds the browser version and the native tools it is compared with, tests the static server,
# then runs in headless Chromium the drop test (tests/web/touch_drop_test.mjs), the browser test and
# the daily puzzle's check (tests/web/daily_browser.mjs). Screenshots go to build/web/screens/. Extra
# arguments go to the browser test (tests/web/browser_test.mjs: --keep-going, --timeout SECONDS).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/play-web.sh --build-only
# The level solver and the scenario driver of the desktop build.
if [ -f build/release/build.ninja ]; then
  cmake --build --preset release --target hexharbor-script hexharbor-levels
else
  bash scripts/build.sh release
fi
# The static server under files that vanish or cannot be read.
node --test tests/web/serve_test.mjs
command -v chromium >/dev/null || { echo "test-web.sh: chromium is missing (Debian: chromium)" >&2; exit 1; }
# The tests cap themselves; timeout is the last line of defence against a browser that will not die.
# Drops and taps where the player sees them, by touch at two phone sizes and by mouse.
timeout --kill-after=20 330 node tests/web/touch_drop_test.mjs
timeout --kill-after=20 660 node tests/web/browser_test.mjs "$@"
# The daily puzzle in the page against the native game.
exec timeout --kill-after=20 360 node tests/web/daily_browser.mjs
