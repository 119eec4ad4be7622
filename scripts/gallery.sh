#!/usr/bin/env bash
# Makes the README's pictures again: the five examples, rendered by
# velmora-render into docs/example-N.png, the slow ramp of samples/ramp.txt
# with the classic and the fine arithmetic into docs/ramp-*.png, the light of
# samples/glow.txt with each fall-off curve into docs/curve-*.png, the lamps
# of samples/lamps.txt over the floor of samples/floor.txt into
# docs/over-*.png (tests fail while any of these are stale), and
# docs/velmora-edit.png, the editor on
# samples/dusk.txt with its sun selected, captured from a virtual X server (no
# display of your own needed).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" xvfb xdotool libx11-dev
build_release
for n in 1 2 3 4 5; do
   build-release/src/render/velmora-render --example "$n" -o "docs/example-$n.png"
   echo "docs/example-$n.png"
done
ramp() { # NAME OPTION...
   local name=$1
   shift
   build-release/src/render/velmora-render samples/ramp.txt --size 640x100 "$@" -o "docs/ramp-$name.png"
   echo "docs/ramp-$name.png"
}
ramp classic
ramp dithered --dither
ramp 16-bit --depth 16
ramp linear-dithered --dither --light linear

# One light of samples/glow.txt with each fall-off curve: the curve's name
# after the point's radius.
for curve in linear smooth sharp soft light; do
   sed "s/^\(point .*\)\$/\1 $curve/" samples/glow.txt |
      build-release/src/render/velmora-render - -o "docs/curve-$curve.png"
   echo "docs/curve-$curve.png"
done

# Light over a picture: the lamps of samples/lamps.txt laid over the floor
# of samples/floor.txt in each blend, and the light alone.
build-release/src/render/velmora-render samples/floor.txt -o docs/over-floor.png
build-release/src/render/velmora-render samples/lamps.txt -o docs/over-lamps.png
echo "docs/over-floor.png"
echo "docs/over-lamps.png"
for blend in multiply screen add; do
   build-release/src/render/velmora-render samples/lamps.txt --over docs/over-floor.png --blend "$blend" \
      -o "docs/over-$blend.png"
   echo "docs/over-$blend.png"
done

# The editor's screenshot: a copy of dusk.txt, the sun (its third source)
# selected with PgDn, the window captured by a small X client.
cc -O2 scripts/window-png.c -o build-release/window-png -lX11 -lpng
start_xvfb
work=$(mktemp -d)
trap 'rm -rf "$work"; kill "$XVFB_PID" 2>/dev/null' EXIT
cp samples/dusk.txt "$work/dusk.txt"
build-release/src/edit/velmora-edit "$work/dusk.txt" </dev/null &
editor=$!
window=$(timeout 20 xdotool search --sync --name '^velmora-edit - dusk.txt$')
xdotool windowfocus "$window" 2>/dev/null || true
press() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
for _ in 1 2 3; do press Next; done
sleep 0.5
build-release/window-png "$window" "$work/shot.png"
mv "$work/shot.png" docs/velmora-edit.png
echo "docs/velmora-edit.png"
press Escape
wait "$editor"
