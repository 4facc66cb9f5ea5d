#!/usr/bin/env bash
# The Emacs recipe (editors/emacs/scenario-texts.el) with eglot, in batch
# mode: a train run with a misspelt keyword and an "è" in a station's name,
# the quick fix applied and the file saved; its bytes must be the fixed text,
# Windows-1252 with CR LF. The checks are written in TAP and counted by prove.
#   scripts/emacs-test.sh [path/to/scenario-tool]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
tool="${1:-$root/out/default/scenario-tool}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin" "$dir/testi"
ln -s "$tool" "$dir/bin/scenario-tool"
"$tool" example --out "$dir/testi" >/dev/null
run="$dir/testi/LORVENA-CASTIRO _R47093-.txt"
# A misspelt keyword after the signal at 3000 m, and an accented name.
awk '{ print } /^segnale,    3000/ { printf "segnalle,    3010,   2, 4, 1,  0, 0,    2,  2,1,0, 0\r\n" }' \
  "$run" | sed 's/S ANTONINO VAIE/S ANTONIN\xc8 VAIE/' > "$dir/run.tmp"
sed 's/^segnalle,/segnale,/' "$dir/run.tmp" > "$dir/atteso"
mv "$dir/run.tmp" "$run"
cd "$dir"
# -q: no init file, but the system's site files, which make Debian's elpa-eglot loadable.
set +e
PATH="$dir/bin:$PATH" SB_FILE="$run" SB_ATTESO="$dir/atteso" HOME="$dir" timeout 120 \
  emacs --batch -q -l "$root/editors/emacs/scenario-texts.el" -l "$root/editors/emacs/eglot-test.el" > "$dir/out" 2>&1
rc=$?
# The checks come out in TAP, and prove (Debian's perl) counts them.
grep -v '^\[eglot\]\|^Wrote \|^Connected\|^Flymake' "$dir/out" > "$dir/scenario-texts.el.tap"
prove --verbose --exec cat scenario-texts.el.tap || rc=1
exit $rc
