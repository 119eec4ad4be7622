#!/usr/bin/env bash
# Sets up a Debian machine (packages installed only where missing), builds the
# project and runs every test: the unit tests, the tests of the real program in
# a virtual X server, the engine again built with -O3 -march=native, and all
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== build"
build_tree build
start_xvfb
(cd build && ctest --output-on-failure -j 1)
echo "== benchmark runs (one short pass; bash scripts/bench.sh measures)"
build/bench/gradient_bench --benchmark_filter='Example_(Engine|Baseline)' --benchmark_min_time=0.01 >/dev/null

echo "== engine built with -O3 -march=native"
build_tree build-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-O3 -march=native"
(cd build-native && ctest --output-on-failure -LE x11)

echo "== all tests again under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer"
build_tree build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
(cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j 1)

echo "== all tests passed"
