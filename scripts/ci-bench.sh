#!/usr/bin/env bash
# The benchmarks must keep building and starting, though CI does not time
# them: builds the "bench" preset with warnings as errors and runs every
# benchmark once, at its smallest measure.
set -euo pipefail
cd "$(dirname "$0")/.."
SB_BENCH_TOOLS=1 scripts/ensure-tools.sh
cmake --preset bench -DSB_WERROR="${SB_WERROR:-ON}" >/dev/null
cmake --build --preset bench
out/bench/bench/sb_bench --benchmark_min_time=0 --benchmark_filter="${SB_BENCH_FILTER:-.}" >/dev/null
echo "bench: built and ran once"
