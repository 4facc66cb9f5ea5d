#!/usr/bin/env bash
# Continuous integration: the editor support against real clients.
#  - scenario-tool built with the default preset;
#  - the protocol test: the server driven through vscode-jsonrpc, the library
#    of the editor's own client (editors/vscode/test/protocol.test.js);
#  - the grammar test: both TextMate grammars on sample rows
#    (vscode-tmgrammar-test, editors/vscode/test/grammar);
#  - the route panel's page in headless Chromium (editors/vscode/test/preview.test.js);
#  - the Neovim recipes in Neovim's built-in client, headless (scripts/nvim-test.sh);
#  - the Emacs recipe with eglot, in batch mode (scripts/emacs-test.sh);
#  - the recipes printed in README.md are the files those tests load;
#  - the extension packaged into a .vsix for Linux x64 with scenario-tool in
#    it, which is run from the package; and for Windows x64 when
#    out/windows/scenario-tool.exe is there (or SB_EDITOR_WINDOWS=1 builds
#    it), run under Wine when Wine is there.
# Installs what it needs when missing (Debian's neovim, emacs-nox, elpa-eglot,
# chromium, nodejs and npm; the npm packages from the committed lockfile).
# Ends with "editor-tests: N passed, N failed" and a non-zero status on any
# failure.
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
command -v emacs > /dev/null || mancanti+=(emacs-nox)
[ -d /usr/share/emacs/site-lisp/elpa-src ] && ls /usr/share/emacs/site-lisp/elpa-src | grep -q '^eglot' ||
  mancanti+=(elpa-eglot)
command -v chromium > /dev/null || mancanti+=(chromium)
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

passo "protocol and route panel tests (vscode-jsonrpc, Chromium)" '^ok [0-9]' '^not ok [0-9]' \
  bash -c 'cd editors/vscode && SB_CHROMIUM_REQUIRED=1 node --test test/'
passo "grammar test (vscode-tmgrammar-test)" 'run successfuly' 'failed' \
  bash -c 'cd editors/vscode && npm run --silent test:grammar'
passo "Neovim" '^ok ' '^FAIL ' scripts/nvim-test.sh "$SCENARIO_TOOL"
passo "Emacs with eglot" '^ok ' '^FAIL ' scripts/emacs-test.sh "$SCENARIO_TOOL"

# Each block of README.md after "<!-- recipe: FILE -->" is FILE as it is.
log "recipes as printed"
while read -r f; do
  stampato=$(awk -v f="$f" '
    $0 == "<!-- recipe: " f " -->" { dopo = 1; next }
    dopo && /^```/ { if (dentro) exit; dentro = 1; next }
    dentro { print }' README.md)
  if [[ -n $stampato && $stampato == "$(cat "$f")" ]]; then
    echo "ok   $f"
    conta 1 0 ""
  else
    echo "FAIL $f differs from what README.md prints"
    conta 0 1 "recipe $f"
  fi
done < <(sed -n 's/^<!-- recipe: \(.*\) -->$/\1/p' README.md)

# pacchetto TARGET ENTRY RUN...: packages for TARGET, checks that the package
# holds ENTRY and the extension, and runs the server from the package with
# RUN... ("-": not run).
pacchetto() {
  local target=$1 voce=$2 vsix contenuto tmp
  shift 2
  log "package the extension ($target)"
  vsix=$(SB_NPM_CI=0 SCENARIO_TOOL="" scripts/package-vscode.sh "$target") || { conta 0 1 "the $target .vsix"; return; }
  contenuto=$(unzip -l "$vsix")
  tmp=$(mktemp -d)
  if grep -q 'extension/syntaxes/scenario-corsa.tmLanguage.json' <<< "$contenuto" &&
    grep -q 'extension/node_modules/vscode-languageclient/package.json' <<< "$contenuto" &&
    grep -q 'extension/media/preview.js' <<< "$contenuto" &&
    unzip -q "$vsix" "extension/$voce" -d "$tmp" &&
    { [[ $1 == - ]] || "$@" "$tmp/extension/$voce" --help | grep -q 'usage: scenario-tool'; }; then
    echo "packaged $vsix, its $voce runs"
    conta 1 0 ""
  else
    conta 0 1 "the $target .vsix"
  fi
  rm -rf "$tmp"
}
pacchetto linux-x64 bin/scenario-tool env
if [[ ${SB_EDITOR_WINDOWS:-0} == 1 && ! -f out/windows/scenario-tool.exe ]]; then
  log "build scenario-tool.exe"
  cmake --preset windows > /dev/null && cmake --build --preset windows --target scenario-tool > /dev/null
fi
if [[ -f out/windows/scenario-tool.exe ]]; then
  if command -v wine > /dev/null; then
    WINEDEBUG=-all pacchetto win32-x64 bin/scenario-tool.exe wine
  else
    pacchetto win32-x64 bin/scenario-tool.exe -
  fi
else
  echo "skip the win32-x64 package: no out/windows/scenario-tool.exe (SB_EDITOR_WINDOWS=1 builds it)"
fi

if ((falliti > 0)); then
  echo "editor-tests: failed: ${elenco[*]}"
fi
echo "editor-tests: $passati passed, $falliti failed"
((falliti == 0))
