#!/usr/bin/env bash
# The benchmarks must keep building and starting, though CI does not time
# them: they are built in the default preset's tree (scripts/test.sh builds
# them with everything else); each benchmark runs once, at its smallest measure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh
cmake --preset default -DSB_WERROR="${SB_WERROR:-ON}" >/dev/null
cmake --build --preset default --target sb_bench sb_processi sb_pavimento
out/default/bench/sb_bench --benchmark_min_time=0 --benchmark_filter="${SB_BENCH_FILTER:-.}" >/dev/null
echo "bench: built and ran once"
