#!/usr/bin/env bash
# Builds the benchmarks (in the default preset's optimised tree) and runs them, after a
# line that names the machine. Usage: scripts/bench.sh [benchmark options],
# e.g. --benchmark_filter=Sintetico or --benchmark_repetitions=3.
# scripts/bench.sh processi [--pairs N] [--filter TEXT]: whole processes
# (bench/processi.cpp) against the write floor, on disk and on tmpfs.
# What the numbers mean, and the last ones recorded: bench/README.md.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh
cmake --preset default -DSB_WERROR="${SB_WERROR:-OFF}" >/dev/null
cmake --build --preset default --target sb_bench >/dev/null
compilatore=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' out/default/CMakeCache.txt)
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1)," \
  "$("$compilatore" --version | head -1), folder $(df -T "${TMPDIR:-/tmp}" | awk 'NR==2 {print $2}')"
if [ "${1:-}" = processi ]; then
  # Whole processes against the write floor, on disk and on tmpfs.
  shift
  cmake --build --preset default --target sb_processi sb_pavimento scenario-tool R47093 >/dev/null
  for cartella in "${TMPDIR:-/tmp}" /dev/shm; do
    echo "folder $cartella ($(df -T "$cartella" | awk 'NR==2 {print $2}'))"
    out/default/bench/sb_processi --tool out/default/scenario-tool --builder out/default/R47093 \
      --floor out/default/bench/sb_pavimento --dir "$cartella" "$@"
  done
  exit 0
fi
exec out/default/bench/sb_bench --benchmark_counters_tabular=true "$@"
