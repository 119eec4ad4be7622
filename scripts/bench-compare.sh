#!/usr/bin/env bash
# Compares this tree's engine with another revision's (main unless told) on
# this tree's benchmark, so that both run the same frames: builds the other
# revision's sources with this tree's bench/ folder in
# build-compare/, then runs the two programs in turn (the order alternating)
# for several rounds, and prints for each benchmark the median of each, the
# spread (fastest..slowest round) and the ratio of the medians (old / new),
# in thread CPU time, which other work on a shared machine disturbs less
# than the clock; then the median of the rounds' ratios and the ratio of the
# fastest rounds, which drift and noise of a shared machine sway less.
# Usage: bench-compare.sh [REVISION [ROUNDS [FILTER [MIN_TIME [PROGRAM]]]]]
#   e.g. bench-compare.sh main 5 '_Engine/' 0.2
#   PROGRAM is the benchmark program of bench/ to build and run for both
#   (gradient_bench unless told; fine_bench compares the fine arithmetic).
#   OLD_PROGRAM=path (environment) runs that program as the old one instead of
#   building REVISION's: for a revision whose folders this benchmark cannot
#   build against, built by hand with a few forwarding headers.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$ROOT"

revision=${1:-main}
rounds=${2:-5}
filter=${3:-_Engine/}
min_time=${4:-0.2}
program_name=${5:-gradient_bench}

ensure_packages "${DEMO_PACKAGES[@]}" libbenchmark-dev
work=build-compare
bench_options=(-DCMAKE_BUILD_TYPE=Release -DVELMORA_PROGRAMS=OFF -DVELMORA_TESTS=OFF -DVELMORA_BENCH=ON)

if [ -n "${OLD_PROGRAM:-}" ]; then
   echo "== the old engine: $OLD_PROGRAM"
else
   echo "== $revision's engine with this tree's benchmark"
   rm -rf "$work/old-source"
   mkdir -p "$work/old-source"
   git archive "$revision" | tar -x -C "$work/old-source"
   cp -r bench/. "$work/old-source/bench/"
   cmake -S "$work/old-source" -B "$work/old" "${bench_options[@]}" >/dev/null
   cmake --build "$work/old" -j "$(nproc)" --target "$program_name" >/dev/null
fi
echo "== this tree's engine"
cmake -S "$ROOT" -B build-bench "${bench_options[@]}" >/dev/null
cmake --build build-bench -j "$(nproc)" --target "$program_name" >/dev/null

old=${OLD_PROGRAM:-$work/old/bench/$program_name}
new=build-bench/bench/$program_name
runs=$(mktemp -d)
trap 'rm -rf "$runs"' EXIT
for round in $(seq 1 "$rounds"); do
   order="old new"
   [ $((round % 2)) -eq 0 ] && order="new old"
   for which in $order; do
      program=$old
      [ "$which" = new ] && program=$new
      echo "== round $round of $rounds: $which"
      "$program" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
         --benchmark_out="$runs/run.csv" --benchmark_out_format=csv >/dev/null 2>&1
      awk -F, -v which="$which" '/^"BM_/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
         gsub(/"/, "", $1); t = $4; u = $5
         if (u == "ns") t /= 1e6; else if (u == "us") t /= 1e3; else if (u == "s") t *= 1e3
         print which, $1, t }' "$runs/run.csv" >>"$runs/all"
   done
done

# Per benchmark: median and spread of the per-round times of each engine.
printf "%-46s %26s %26s %8s %8s %8s\n" "benchmark (ms per frame)" "old: median [min..max]" \
   "new: median [min..max]" "old/new" "paired" "fastest"
awk '
function median(v, n,   i, j, t) {
   for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (v[j] < v[i]) { t = v[i]; v[i] = v[j]; v[j] = t }
   return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
}
{ key = $1 SUBSEP $2; n[key]++; time[key, n[key]] = $3; names[$2] = 1 }
END {
   for (name in names) {
      for (w = 0; w < 2; w++) {
         which = w ? "new" : "old"; key = which SUBSEP name; count = n[key]; lo = 1e300; hi = 0
         for (i = 1; i <= count; i++) { v[i] = time[key, i]; if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
         med[which] = count ? median(v, count) : 0; low[which] = lo; high[which] = hi
      }
      # Round by round (the two ran close in time, so drift of the machine
      # cancels), and fastest against fastest (noise only adds time).
      pairs = 0
      for (i = 1; i <= n["old" SUBSEP name] && i <= n["new" SUBSEP name]; i++)
         if (time["new", name, i] > 0) r[++pairs] = time["old", name, i] / time["new", name, i]
      printf "%-46s %9.3f [%6.3f..%7.3f] %9.3f [%6.3f..%7.3f] %7.2fx %7.2fx %7.2fx\n", name, med["old"],
             low["old"], high["old"], med["new"], low["new"], high["new"], med["new"] ? med["old"] / med["new"] : 0,
             pairs ? median(r, pairs) : 0, low["new"] ? low["old"] / low["new"] : 0
   }
}' "$runs/all" | sort
