#!/usr/bin/env bash
# The Neovim recipes (editors/neovim/scenario-0.7.lua, and on Neovim 0.10 and
# later also scenario-0.10.lua) loaded as the user's init, headless: a train
# run with a signal on a taken cell (code 16) beside the embedded line
# description; the row is then edited into a station off the 50 m grid
# (code 8). scenario-tool is found on the PATH, as the recipes expect. The
# checks are written in TAP and counted by prove.
#   scripts/nvim-test.sh [path/to/scenario-tool]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$root/out/default/scenario-tool}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
ln -s "$tool" "$dir/bin/scenario-tool"
"$tool" example --out "$dir" >/dev/null
run="$dir/LORVENA-CASTIRO _R47093-.txt"
# The mistake goes right after the signal at 3000 m.
after=$(grep -n -a '^segnale,    3000' "$run" | cut -d: -f1)
awk -v n="$after" '{ print } NR == n { printf "segnale,    3010,   2, 4, 1,  0, 0,    2,  2,1,0, 0\r\n" }' \
  "$run" > "$dir/run.tmp" && mv "$dir/run.tmp" "$run"
line=$((after + 1))
export PATH="$dir/bin:$PATH" SB_FILE="$run"
export SB_ATTESO="16:$line" SB_RIGA_DA="$line"
export SB_RIGA_NUOVA="stazione,   1025, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, STORTA"
export SB_ATTESO_DOPO="8:$line"
recipes=("$root/editors/neovim/scenario-0.7.lua")
# vim.lsp.start and vim.fs come with later versions: that recipe where they are.
if nvim --headless -u NONE -c 'lua io.stdout:write(vim.fn.has("nvim-0.10"))' -c 'qall!' 2>/dev/null | grep -q 1; then
  recipes+=("$root/editors/neovim/scenario-0.10.lua")
else
  echo "skip scenario-0.10.lua: $(nvim --version | head -1) is older than 0.10"
fi
# Each recipe's checks come out in TAP, and prove (Debian's perl) counts them.
rc=0
for recipe in "${recipes[@]}"; do
  # The file as it was before each run.
  cp "$run" "$dir/originale"
  tap="$dir/$(basename "$recipe").tap"
  timeout 60 nvim --headless -i NONE -n -u "$recipe" \
    -c "luafile $root/editors/neovim/lsp_test.lua" 2>&1 | tr -d '\r' > "$tap" || rc=1
  cp "$dir/originale" "$run"
  (cd "$dir" && prove --verbose --exec cat "$(basename "$tap")") || rc=1
done
exit $rc
