#!/usr/bin/env bash
# Continuous integration: the editor support against real clients.
#  - scenario-tool built with the default preset;
#  - the protocol test: the server driven through vscode-jsonrpc, the library
#    of the editor's own client (editors/vscode/test/protocol.test.js);
#  - the grammar test: both TextMate grammars on sample rows
#    (vscode-tmgrammar-test, editors/vscode/test/grammar);
#  - Neovim's built-in client, headless (scripts/nvim-test.sh);
#  - the extension packaged into a .vsix (scripts/package-vscode.sh).
# Installs what it needs when missing (Debian's neovim, nodejs and npm; the
# npm packages from the committed lockfile). Ends with
# "editor-tests: N passed, N failed" and a non-zero status on any failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

passati=0
falliti=0
elenco=()
conta() {  # conta PASSED FAILED WHAT
  passati=$((passati + $1))
  falliti=$((falliti + $2))
  if (($2 > 0)); then elenco+=("$3"); fi
}
log() { echo "== editor: $*"; }

mancanti=()
command -v nvim > /dev/null || mancanti+=(neovim)
command -v node > /dev/null || mancanti+=(nodejs)
command -v npm > /dev/null || mancanti+=(npm)
command -v unzip > /dev/null || mancanti+=(unzip)
if ((${#mancanti[@]} > 0)); then
  log "installing ${mancanti[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq "${mancanti[@]}" > /dev/null
fi

log "build"
if ! { scripts/ensure-tools.sh &&
  cmake --preset default -DSB_WERROR="${SB_WERROR:-OFF}" > /dev/null &&
  cmake --build --preset default --target scenario-tool; }; then
  echo "editor-tests: 0 passed, 1 failed"
  exit 1
fi
export SCENARIO_TOOL="$root/out/default/scenario-tool"

log "npm ci"
if ! (cd editors/vscode && npm ci --no-audit --no-fund); then
  echo "editor-tests: 0 passed, 1 failed"
  exit 1
fi

# passo WHAT PASS_RE FAIL_RE COMMAND...: runs a step, counts its passed and
# failed checks by the lines its runner prints.
passo() {
  local cosa=$1 si=$2 no=$3 out rc p f
  shift 3
  log "$cosa"
  out=$("$@" 2>&1)
  rc=$?
  echo "$out"
  p=$(grep -c -E "$si" <<< "$out")
  f=$(grep -c -E "$no" <<< "$out")
  if ((rc != 0 && f == 0)); then f=1; fi
  conta "$p" "$f" "$cosa"
}

passo "protocol test (vscode-jsonrpc)" '^ok [0-9]' '^not ok [0-9]' \
  bash -c 'cd editors/vscode && node --test test/'
passo "grammar test (vscode-tmgrammar-test)" 'run successfuly' 'failed' \
  bash -c 'cd editors/vscode && npm run --silent test:grammar'
passo "Neovim" '^ok ' '^FAIL ' scripts/nvim-test.sh "$SCENARIO_TOOL"

log "package the extension"
rm -f editors/vscode/scenario-texts.vsix
vsix=$(SB_NPM_CI=0 scripts/package-vscode.sh)
contenuto=$([[ -f $vsix ]] && unzip -l "$vsix")
if grep -q 'extension/syntaxes/scenario-corsa.tmLanguage.json' <<< "$contenuto" &&
  grep -q 'extension/node_modules/vscode-languageclient/package.json' <<< "$contenuto"; then
  echo "packaged $vsix"
  conta 1 0 ""
else
  conta 0 1 "the .vsix"
fi

if ((falliti > 0)); then
  echo "editor-tests: failed: ${elenco[*]}"
fi
echo "editor-tests: $passati passed, $falliti failed"
((falliti == 0))
