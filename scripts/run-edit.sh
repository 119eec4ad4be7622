#!/usr/bin/env bash
# Sets up a Debian machine (packages installed only where missing), builds
# velmora-edit and velmora-render, and opens the editor on FILE (a sources
# file, made by the first save if it does not exist), with any other options
# of velmora-edit: bash scripts/run-edit.sh my-gradient.txt --size 800x600
#
# Without an X display (a server over ssh, CI) it shows the whole round in a
# virtual X server instead: it clicks two points into a new file, colours
# one, saves it with Ctrl+S, quits, and renders the file with velmora-render,
# so that the command still shows the programs working end to end.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}"
[ -n "${DISPLAY:-}" ] || ensure_packages xvfb xdotool

echo "== build"
build_release
editor=build-release/src/edit/velmora-edit
render=build-release/src/render/velmora-render

if [ -n "${DISPLAY:-}" ]; then
   echo "== velmora-edit: F1 shows the keys, Ctrl+S saves, Esc quits"
   exec "$editor" "$@"
fi

# A key or a button held long enough for the editor to see it.
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
click() { xdotool mousemove --window "$window" "$1" "$2" mousedown 1; sleep 0.1; xdotool mouseup 1; }

echo "== no X display: a round of velmora-edit in a virtual X server"
start_xvfb
work=$(mktemp -d)
trap 'rm -rf "$work"; kill "$XVFB_PID" 2>/dev/null' EXIT
"$editor" "$work/my-gradient.txt" </dev/null &
pid=$!
window=$(timeout 20 xdotool search --sync --name '^velmora-edit - my-gradient.txt$')
xdotool windowfocus "$window" 2>/dev/null || true
click 200 150
click 440 330
for _ in 1 2 3 4; do press a; press s; done   # the second point: less red and green, so blue
xdotool keydown ctrl; press s; xdotool keyup ctrl
sleep 0.3
press Escape
status=0
wait "$pid" || status=$?
echo "== velmora-edit ended with status $status; it saved:"
cat "$work/my-gradient.txt"
"$render" "$work/my-gradient.txt" -o "$work/my-gradient.png"
echo "== velmora-render rendered it: $(wc -c <"$work/my-gradient.png") bytes of PNG"
exit "$status"
