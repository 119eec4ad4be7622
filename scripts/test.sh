#!/usr/bin/env bash
# Sets up a Debian machine (packages installed only where missing), builds the
# project and runs every test: the unit tests, the tests of the real program in
# a virtual X server (one of them under valgrind's memcheck), the library as
# other projects use it, the unit tests with the portable row kernels alone,
# cross-built for AArch64 under qemu-aarch64, and with the engine built
# -O3 -march=native, the tests of threads under ThreadSanitizer, all tests
# again under AddressSanitizer and UndefinedBehaviorSanitizer, and two
# minutes of fuzzing the renderer.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

echo "== build"
build_tree build
(cd build && ctest --output-on-failure -j 1) # the X tests start an Xvfb each
echo "== benchmark runs (one short pass; bash scripts/bench.sh measures)"
build/bench/gradient_bench --benchmark_filter='Example[0-9]_(Engine|PlainLoop)' --benchmark_min_time=0.01 >/dev/null
build/bench/files_bench --benchmark_filter='ReadSources' --benchmark_min_time=0.01 >/dev/null

echo "== the engine as other projects use it: installed, found, built in, shared, without Allegro"
bash scripts/test-consumers.sh build

echo "== the Python module, the WebAssembly package and the playground against the C library"
bash scripts/test-bindings.sh build

echo "== the engine with its portable row kernels alone (-DVELMORA_SIMD=OFF)"
build_tree build-portable -DVELMORA_SIMD=OFF -DVELMORA_PROGRAMS=OFF -DVELMORA_BENCH=OFF
(cd build-portable && ctest --output-on-failure -j "$(nproc)")

echo "== cross-built for AArch64, under qemu-aarch64"
bash scripts/test-aarch64.sh build

echo "== engine built with -O3 -march=native"
build_tree build-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-O3 -march=native"
(cd build-native && ctest --output-on-failure -LE x11)

echo "== the tests of threads under ThreadSanitizer"
cmake -S "$ROOT" -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF \
   -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
   -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target unit_tests files_tests -j "$(nproc)"
for tests in build-tsan/tests/gradient/unit_tests build-tsan/tests/files/files_tests; do
   TSAN_OPTIONS=halt_on_error=1 "$tests" --gtest_filter='*Threads*' --gtest_brief=1
done

echo "== all tests again under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer"
build_tree build-sanitize -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON
(cd build-sanitize && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j 1)

echo "== fuzzing the renderer for two minutes, from the seed corpus"
CC=clang CXX=clang++ build_tree build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
   -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF
mkdir -p build-fuzz/findings
work=$(mktemp -d)
status=0
build-fuzz/fuzz/gradient_fuzz -max_total_time=120 -timeout=20 -print_final_stats=1 \
   -artifact_prefix=build-fuzz/findings/ "$work" fuzz/corpus >build-fuzz/fuzz.log 2>&1 || status=$?
rm -rf "$work"
grep -E "^stat::number_of_executed_units|^stat::average_exec_per_sec" build-fuzz/fuzz.log || true
if [ "$status" -ne 0 ]; then
   tail -n 60 build-fuzz/fuzz.log
   echo "the fuzzer found a fault (status $status); the input is in build-fuzz/findings/"
   exit 1
fi

echo "== all tests passed"
