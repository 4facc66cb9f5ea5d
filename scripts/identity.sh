#!/usr/bin/env bash
# Byte identity of every written file, exit status and `compile --json` code,
# position and written list against the tools in BASELINE_DIR (scenario-tool
# and R47093), over every fixture, the fuzz corpus and generated scenarios
# with planted faults. The tools compared are this tree's out/default unless
# NEW_DIR is given. Extra options go to scripts/identity.py (--generated N,
# --seed S, --keep DIR).
#   scripts/identity.sh /work/baseline
#   scripts/identity.sh /work/baseline out/default --generated 5000
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: scripts/identity.sh BASELINE_DIR [NEW_DIR] [--generated N] [--seed S] [--keep DIR]" >&2
  exit 64
fi
exec python3 scripts/identity.py "$@"
