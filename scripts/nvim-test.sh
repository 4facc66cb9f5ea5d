#!/usr/bin/env bash
# The language server in Neovim's built-in client, headless: a train run with
# a signal on a taken cell (code 16) beside the embedded line description;
# the row is then edited into a station off the 50 m grid (code 8).
#   scripts/nvim-test.sh [path/to/scenario-tool]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$root/out/default/scenario-tool}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$tool" example --out "$dir" >/dev/null
run="$dir/LORVENA-CASTIRO _R47093-.txt"
# The mistake goes right after the signal at 3000 m.
after=$(grep -n -a '^segnale,    3000' "$run" | cut -d: -f1)
awk -v n="$after" '{ print } NR == n { printf "segnale,    3010,   2, 4, 1,  0, 0,    2,  2,1,0, 0\r\n" }' \
  "$run" > "$dir/run.tmp" && mv "$dir/run.tmp" "$run"
line=$((after + 1))
export SCENARIO_TOOL="$tool" SB_FILE="$run"
export SB_ATTESO="16:$line" SB_RIGA_DA="$line"
export SB_RIGA_NUOVA="stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA"
export SB_ATTESO_DOPO="8:$line"
timeout 60 nvim --headless -u NONE -i NONE -n \
  -c "luafile $root/editors/neovim/lsp_test.lua" 2>&1 | tr -d '\r'
