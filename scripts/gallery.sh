#!/usr/bin/env bash
# Makes the README's pictures again: the five examples, rendered by
# velmora-render into docs/example-N.png. A test fails while they are stale.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}"
build_release
for n in 1 2 3 4 5; do
   build-release/src/render/velmora-render --example "$n" -o "docs/example-$n.png"
   echo "docs/example-$n.png"
done
