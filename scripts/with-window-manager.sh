#!/usr/bin/env bash
# Runs a command under a window manager (openbox) on the X display in DISPLAY, as on a desktop where
# windows get a frame and are placed by it; exits with the command's status. On a virtual display:
#   xvfb-run -a -s "-screen 0 1366x768x24" bash scripts/with-window-manager.sh COMMAND [ARGS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
if ! command -v openbox >/dev/null; then
  echo "$0: openbox is not installed (bash scripts/install-deps.sh installs it)" >&2
  exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# openbox runs the command once it manages the screen; the command's end ends openbox. The command
# line is written out quoted, so arguments with spaces or quotes pass as they are, and it runs in
# this folder (openbox starts its programs in the home folder).
{
  printf 'cd %q\n' "$PWD"
  printf '%q ' "$@"
  printf '\necho $? > %q\nopenbox --exit\n' "$work/status"
} > "$work/run.sh"
# Its only remark on a bare system (on standard output) is the missing menu of the desktop's
# programs, which nothing here needs.
openbox --startup "bash $work/run.sh" > >(grep --line-buffered -v "Openbox-Message: Unable to find a valid menu file")
status=$(cat "$work/status" 2>/dev/null || true)
if [ -z "$status" ]; then
  echo "$0: openbox ended before the command did" >&2
  exit 1
fi
exit "$status"
