#!/usr/bin/env bash
# Sets up what is missing, builds the benchmark's own tree and runs it: the
# engine against a plain C loop over each source's bounding box (the
# baseline), the tests' yardstick and a memset of the same pixels, on the five
# examples and on frames made to find the engine's limits (64 mixed sources at
# 1920x1080 and 3840x2160, 10,000 and 1,000,000 small points, 200 overlapping
# points, 64 radii; as pictures, and where named so, saturated), interleaved
# and repeated, with a summary of medians (thread CPU time), speed-ups over
# the plain loop, multiples of the memset and nanoseconds per covered
# pixel-source pair at the end; several minutes. Where the yardstick would
# take seconds a frame it times a sample of the pixels, scaled to the frame.
# Then the fine arithmetic's modes beside the classic arithmetic on the
# examples and the mixed sources (fine_bench). Extra arguments go to the
# benchmarks. scripts/bench-compare.sh sets this engine beside another
# revision's.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

ensure_packages "${DEMO_PACKAGES[@]}" libbenchmark-dev
build_tree build-bench -DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAMS=OFF -DVELMORA_TESTS=OFF \
   -DVELMORA_BENCH=ON
build-bench/bench/gradient_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
# The fine arithmetic beside the classic one, every repetition reported (the
# summary gives their spread).
build-bench/bench/fine_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
   --benchmark_enable_random_interleaving=true "$@"
# velmora-render's bands on one thread and on two, its PNG files at 7680x4320
# beside a plain libpng writer's (time and file_bytes), and its sources reader.
build-bench/bench/files_bench --benchmark_repetitions=15 --benchmark_min_time=0.1 \
   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
