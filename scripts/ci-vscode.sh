#!/usr/bin/env bash
# Continuous integration: the extension in a real editor, end to end.
# code-server (the editor in a browser, pinned with playwright-core in
# editors/vscode/e2e/package-lock.json) gets the linux-x64 .vsix that
# scripts/package-vscode.sh makes, opens a folder of example texts with
# planted mistakes, and is driven through Debian's Chromium as an author
# uses it (editors/vscode/e2e/run.js): activation and the output channel,
# Problems with linked codes, hover, quick fixes, signature help, outline,
# folding, kilometre-post hints, the route panel and its clicks, a train run
# alone, a line description edit checking the unopened train run again, and
# the saved bytes. Each check is one TAP line, counted by prove
# (scripts/tap.sh); the screenshots of each step are kept in
# out/ci-artifacts/vscode/.
# Uses out/default/scenario-tool (built when missing). Installs what it needs
# when missing: Debian's nodejs, npm, chromium, ripgrep, libkrb5-dev and the
# compilers node-gyp needs; the npm packages from the lockfiles. Nothing is
# written to the home folder by the editor (its settings, data and logs are in
# a temporary folder).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# shellcheck source=scripts/tap.sh
source "$root/scripts/tap.sh"
tap_sotto_prove "$0" "$@"

log() { echo "== vscode: $*"; }
inizio=$(date +%s)

mancanti=()
command -v node > /dev/null || mancanti+=(nodejs)
command -v npm > /dev/null || mancanti+=(npm)
command -v chromium > /dev/null || mancanti+=(chromium)
command -v rg > /dev/null || mancanti+=(ripgrep)
command -v make > /dev/null || mancanti+=(make)
command -v g++ > /dev/null || mancanti+=(g++)
command -v python3 > /dev/null || mancanti+=(python3)
command -v unzip > /dev/null || mancanti+=(unzip)
[ -f /usr/include/krb5.h ] || [ -f /usr/include/krb5/krb5.h ] || mancanti+=(libkrb5-dev)
if ((${#mancanti[@]} > 0)); then
  log "installing ${mancanti[*]}"
  export DEBIAN_FRONTEND=noninteractive
  { apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${mancanti[@]}" ||
    { apt-get update -qq && apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${mancanti[@]}"; }; } > /dev/null
fi

artefatti="$root/out/ci-artifacts/vscode"
rm -rf "$artefatti"
mkdir -p "$artefatti"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [[ ! -x out/default/scenario-tool ]]; then
  costruisci() {
    scripts/ensure-tools.sh && cmake --preset default > /dev/null && cmake --build --preset default --target scenario-tool
  }
  tap_passo "scenario-tool builds (default preset)" costruisci || tap_fine
fi
export SCENARIO_TOOL="$root/out/default/scenario-tool"

# The package, and what vsce says while making it: no warning.
impacchetta() {
  local uscita
  uscita=$(scripts/package-vscode.sh linux-x64 2>&1) || { echo "$uscita"; return 1; }
  echo "$uscita" | grep -E 'DONE|WARNING|warn' || true
  ! grep -qi 'warning' <<< "$uscita" && [[ -f editors/vscode/scenario-texts-linux-x64.vsix ]] &&
    cp editors/vscode/scenario-texts-linux-x64.vsix "$tmp/scenario-texts-linux-x64.vsix"
}
tap_passo "vsce packages the linux-x64 .vsix with no warning" impacchetta || tap_fine

# code-server and playwright-core from the lockfile. code-server's own install
# builds its native modules (node-gyp against Debian's Node headers) and would
# download ripgrep from a code host: it is given Debian's rg through the
# download cache @vscode/ripgrep looks in first (in $TMPDIR). Install scripts
# are allowed, as npm before version 11 allowed them.
installa() {
  local ver_rg ver_pkg cache d
  ver_pkg=1.15.11     # @vscode/ripgrep of code-server 4.100.3
  ver_rg=v13.0.0-10   # the ripgrep release it asks for
  cache="$tmp/vscode-ripgrep-cache-$ver_pkg"
  mkdir -p "$cache" "$tmp/rg"
  cp "$(command -v rg)" "$tmp/rg/rg"
  tar -czf "$cache/ripgrep-$ver_rg-x86_64-unknown-linux-musl.tar.gz" -C "$tmp/rg" rg
  cd editors/vscode/e2e &&
    TMPDIR="$tmp" npm_config_yes=true npm_config_nodedir=/usr npm_config_unsafe_perm=true \
      npm_config_dangerously_allow_all_scripts=true npm ci --no-audit --no-fund &&
    [[ -x node_modules/code-server/lib/vscode/node_modules/@vscode/ripgrep/bin/rg ]]
}
if [[ -d editors/vscode/e2e/node_modules/code-server/lib/vscode/node_modules && ${SB_E2E_NPM_CI:-1} == 0 ]]; then
  echo "# editors/vscode/e2e/node_modules kept (SB_E2E_NPM_CI=0)"
else
  tap_passo "code-server and playwright-core install from the lockfile" installa || tap_fine
fi
log "installs done after $(($(date +%s) - inizio)) s"

# The run: each "RESULT ok|not ok - WHAT" line of the driver is one check.
while IFS= read -r riga; do
  if [[ $riga =~ ^RESULT\ (ok|not\ ok)\ -\ (.*)$ ]]; then
    tap_verifica "${BASH_REMATCH[2]}" test "${BASH_REMATCH[1]}" = ok
  else
    echo "    $riga"
  fi
done < <(cd editors/vscode/e2e && SB_VSIX="$tmp/scenario-texts-linux-x64.vsix" \
  SB_ARTIFACTS="$artefatti" SB_CHROMIUM="$(command -v chromium)" timeout 600 node run.js 2>&1
  s=$?
  echo "RESULT $([[ $s == 0 ]] && echo ok || echo 'not ok') - the end-to-end run ends (status $s)")
log "done after $(($(date +%s) - inizio)) s; screenshots in $artefatti"
tap_fine
