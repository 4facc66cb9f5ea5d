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
# Each step is a check in TAP, counted by prove (scripts/tap.sh); the script
# runs itself under prove, which ends with "Result: PASS" or "Result: FAIL"
# and a non-zero status on any failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# shellcheck source=scripts/tap.sh
source "$root/scripts/tap.sh"
tap_sotto_prove "$0" "$@"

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

costruisci() {
  scripts/ensure-tools.sh &&
    cmake --preset default -DSB_WERROR="${SB_WERROR:-OFF}" > /dev/null &&
    cmake --build --preset default --target scenario-tool
}
tap_passo "scenario-tool builds (default preset)" costruisci || tap_fine
export SCENARIO_TOOL="$root/out/default/scenario-tool"
tap_passo "npm ci" bash -c 'cd editors/vscode && npm ci --no-audit --no-fund' || tap_fine

tap_passo "protocol and route panel tests (vscode-jsonrpc, Chromium)" \
  bash -c 'cd editors/vscode && SB_CHROMIUM_REQUIRED=1 node --test test/'
tap_passo "grammar test (vscode-tmgrammar-test)" bash -c 'cd editors/vscode && npm run --silent test:grammar'
tap_passo "Neovim" scripts/nvim-test.sh "$SCENARIO_TOOL"
tap_passo "Emacs with eglot" scripts/emacs-test.sh "$SCENARIO_TOOL"

# Each block of README.md after "<!-- recipe: FILE -->" is FILE as it is.
stampata() {
  local stampato
  stampato=$(awk -v f="$1" '
    $0 == "<!-- recipe: " f " -->" { dopo = 1; next }
    dopo && /^```/ { if (dentro) exit; dentro = 1; next }
    dentro { print }' README.md)
  [[ -n $stampato && $stampato == "$(cat "$1")" ]]
}
while read -r f; do
  tap_verifica "README.md prints $f as it is" stampata "$f"
done < <(sed -n 's/^<!-- recipe: \(.*\) -->$/\1/p' README.md)

# pacchetto TARGET ENTRY RUN...: packages for TARGET, checks that the package
# holds ENTRY and the extension, and runs the server from the package with
# RUN... ("-": not run).
pacchetto() {
  local target=$1
  log "package the extension ($target)"
  tap_passo "the $target .vsix holds the extension and ${2#bin/}, which runs from it" pacchetto_completo "$@"
}
pacchetto_completo() {
  local target=$1 voce=$2 vsix contenuto tmp esito=1
  shift 2
  vsix=$(SB_NPM_CI=0 SCENARIO_TOOL="" scripts/package-vscode.sh "$target") || return 1
  contenuto=$(unzip -l "$vsix")
  tmp=$(mktemp -d)
  if grep -q 'extension/syntaxes/scenario-corsa.tmLanguage.json' <<< "$contenuto" &&
    grep -q 'extension/dist/extension.js' <<< "$contenuto" &&
    grep -q 'extension/media/icon.png' <<< "$contenuto" &&
    grep -q 'extension/media/preview.js' <<< "$contenuto" &&
    unzip -q "$vsix" "extension/$voce" -d "$tmp" &&
    { [[ $1 == - ]] || "$@" "$tmp/extension/$voce" --help | grep -q 'usage: scenario-tool'; }; then
    echo "packaged $vsix, its $voce runs"
    esito=0
  fi
  rm -rf "$tmp"
  return "$esito"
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

tap_fine
