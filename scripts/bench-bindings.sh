#!/usr/bin/env bash
# Times the Python module and the WebAssembly package beside the C library
# on example 1 (as it is, and three times the size) and the benchmark's 64
# mixed sources at 1920x1080, and the playground's re-render of example 2 in
# headless Chromium (bench/bindings_bench.py says how). Builds what it needs: the canvas
# call's timer in an optimised tree with every kernel set and one with the
# portable kernels alone, the module in build-python/venv, the package.
# Extra arguments: the number of rounds (default 7).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" libbenchmark-dev python3-dev python3-numpy python3-setuptools \
   python3-venv chromium
ensure_node
options=(-DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAMS=OFF -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON)
for tree in build-bench build-bench-portable; do
   extra=()
   [ "$tree" = build-bench-portable ] && extra=(-DVELMORA_SIMD=OFF)
   cmake -S "$ROOT" -B "$tree" "${options[@]}" "${extra[@]}" >/dev/null
   cmake --build "$tree" --target bindings_frames -j "$(nproc)" >/dev/null
done
if ! build-python/venv/bin/python -c "import velmora" 2>/dev/null; then
   /usr/bin/python3 -m venv --system-site-packages --clear build-python/venv
fi
build-python/venv/bin/pip install --quiet --no-index --no-build-isolation --disable-pip-version-check ./python
bash scripts/build-js.sh >/dev/null
[ -d js/node_modules/playwright-core ] || (cd js && npm ci --no-audit --no-fund --loglevel=error)
(cd build-python && venv/bin/python "$ROOT/bench/bindings_bench.py" \
   "$ROOT/build-bench/bench/bindings_frames" "$ROOT/build-bench-portable/bench/bindings_frames" "$@")
