#!/usr/bin/env bash
# Sets up a Debian machine (packages installed only where missing), builds the
# demo and starts it. Space steps to the next example, Esc (released) quits.
#
# Without an X display (a server over ssh, CI) the demo runs in a virtual X
# server instead and is stepped through all five examples by simulated key
# presses, so that the command still shows the program working end to end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}"
[ -n "${DISPLAY:-}" ] || ensure_packages xvfb xdotool

echo "== build"
build_release
demo=build-release/src/demo/velmora

if [ -n "${DISPLAY:-}" ]; then
   echo "== velmora: Space for the next example, Esc to quit"
   exec "$demo"
fi

# A key held long enough for the program's polling loop to see it.
press() { xdotool keydown "$1"; sleep 0.15; xdotool keyup "$1"; }

echo "== no X display: running velmora in a virtual X server"
start_xvfb
"$demo" </dev/null &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^Velmora ')
xdotool windowfocus "$window" 2>/dev/null || true
for n in 1 2 3 4 5; do
   sleep 1
   echo "   example $n on screen"
   [ "$n" -lt 5 ] && press space
done
press Escape
status=0
wait "$pid" || status=$?
echo "== velmora ended with status $status"
exit "$status"
