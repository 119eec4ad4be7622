#!/usr/bin/env bash
# Sets up what is missing, builds the benchmark's own tree and runs it: the
# engine against the plain baseline renderer on the five examples (and on large
# frames of 64 mixed sources), interleaved and repeated, with a summary of
# medians and speed-ups at the end. Extra arguments go to the benchmark.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" libbenchmark-dev
build_tree build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAMS=OFF -DVELMORA_TESTS=OFF \
   -DVELMORA_BENCH=ON
build-bench/bench/gradient_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
# velmora-render's bands on one thread and on two, and its sources reader.
build-bench/bench/files_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
