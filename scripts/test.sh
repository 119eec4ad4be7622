#!/usr/bin/env bash
# Sets up a Debian machine (packages installed only where missing), builds the
# project and runs every test: the unit tests, the tests of the real programs
# in a virtual X server (one of them under valgrind's memcheck), the library as
# other projects use it, the bindings, the engine's tests with the portable
# kernels alone, cross-built for AArch64 under qemu-aarch64, with the engine
# built -O3 -march=native, the tests of threads under ThreadSanitizer, all
# tests again under AddressSanitizer and UndefinedBehaviorSanitizer, and two
# minutes of fuzzing the renderer. Prints how long each stage took
# (docs/testing.md keeps the times of a fresh machine).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

jobs=$(nproc)
stage_started=$SECONDS
stage() {
   echo "   ($stage_name: $((SECONDS - stage_started)) s)"
   stage_name=$1
   stage_started=$SECONDS
   echo "== $1"
}
stage_name="packages"
echo "== packages"
ensure_packages "${DEMO_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

# Tests that start an X server of their own run one at a time (they time
# what they see); the rest run side by side.
run_ctest() {
   local tree=$1
   shift
   (cd "$tree" && ctest --output-on-failure -LE x11 -j "$jobs" "$@")
   (cd "$tree" && ctest --output-on-failure -L x11 -j 1 "$@")
}

stage "build"
build_tree build
stage "tests"
run_ctest build
stage "velmora-render --self-test: the published digests on every kernel set (seconds)"
build/src/render/velmora-render --self-test | tail -n 1
stage "velmora-render --self-test --full: a million random lists on every kernel set (minutes)"
build/src/render/velmora-render --self-test --full | tail -n 1
stage "benchmark runs (one short pass; bash scripts/bench.sh measures)"
build/bench/gradient_bench --benchmark_filter='Example[0-9]_(Engine|PlainLoop)' --benchmark_min_time=0.01 >/dev/null
build/bench/files_bench --benchmark_filter='ReadSources' --benchmark_min_time=0.01 >/dev/null

stage "the engine as other projects use it: installed, found, built in, shared, without Allegro"
bash scripts/test-consumers.sh build

stage "the Python module, the WebAssembly package and the playground against the C library"
bash scripts/test-bindings.sh build

stage "the engine's tests with the portable kernels alone (VELMORA_KERNELS=portable)"
(cd build/tests/gradient && VELMORA_KERNELS=portable ctest --output-on-failure -j "$jobs")
(cd build/tests/bindings && VELMORA_KERNELS=portable ctest --output-on-failure -j "$jobs")

stage "cross-built for AArch64, under qemu-aarch64"
bash scripts/test-aarch64.sh build

stage "the engine built with -O3 -march=native"
build_tree build-native -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS="-O3 -march=native"
(cd build-native && ctest --output-on-failure -LE x11 -j "$jobs")

stage "the tests of threads under ThreadSanitizer"
cmake -S "$ROOT" -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCH=OFF \
   -DCMAKE_C_FLAGS=-fsanitize=thread -DCMAKE_CXX_FLAGS=-fsanitize=thread \
   -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread >/dev/null
cmake --build build-tsan --target unit_tests files_tests common_tests edit_tests -j "$jobs"
for tests in gradient/unit_tests files/files_tests common/common_tests; do
   TSAN_OPTIONS=halt_on_error=1 "build-tsan/tests/$tests" --gtest_filter='*Threads*' --gtest_brief=1
done
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/edit/edit_tests --gtest_filter='*LivePicture*' --gtest_brief=1

stage "all tests again under AddressSanitizer (with leak checks) and UndefinedBehaviorSanitizer"
# At -O1, as the sanitizers' own documentation suggests: every check stays,
# and the tests run two to three times as fast as at -O0.
build_tree build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG="-g -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
   -DVELMORA_SANITIZE=ON
UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-sanitize

stage "fuzzing the renderer for two minutes, from the seed corpus"
CC=clang CXX=clang++ build_tree build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_FUZZ=ON \
   -DVELMORA_SANITIZE=ON -DVELMORA_TESTS=OFF -DVELMORA_BENCH=OFF -DVELMORA_PROGRAMS=OFF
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
stage "done"

echo "== all tests passed"
