#!/usr/bin/env bash
# The OpenStreetMap reading's speed target: one railway line found in a
# 50 MB PBF (bench/osm_bench.cpp writes it once into out/default/bench/)
# within 5 seconds and 500 MB of resident memory. The seconds checked are
# the processor time of every reading thread together (a CI machine is
# shared: its wall time says more of the others than of the scan); the wall
# time is printed beside it. Prints one pass/fail line with the figures;
# exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/ensure-tools.sh
cmake --preset default -DSB_WERROR="${SB_WERROR:-ON}" >/dev/null
cmake --build --preset default --target sb_osm_bench >/dev/null
json=$(mktemp)
trap 'rm -f "$json"' EXIT
out/default/bench/sb_osm_bench --benchmark_format=json > "$json"
python3 - "$json" <<'PY'
import json, sys
b = json.load(open(sys.argv[1]))["benchmarks"][0]
ok = b.get("error_occurred") is not True and b["cpu_s"] <= 5.0 and b["peak_MB"] <= 500 and b["file_MB"] >= 50
print("osm-bench: %s: %.1f MB PBF scanned in %.2f s of processor time (%.2f s wall), peak %.1f MB resident"
      " (targets: 5 s, 500 MB)" % ("pass" if ok else "FAIL", b["file_MB"], b["cpu_s"], b["scan_s"], b["peak_MB"]))
sys.exit(0 if ok else 1)
PY
