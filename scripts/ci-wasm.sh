#!/usr/bin/env bash
# Continuous integration: the WebAssembly build and the page.
#  - the wasm preset builds the page's module (Emscripten from Debian's
#    archive, installed by scripts/ensure-emscripten.sh with Chromium), with
#    GeographicLib and pugixml built for it from their Debian source
#    packages once and kept under out/geo-wasm/ (scripts/wasm-geo-deps.sh);
#  - the module writes the same check --json document, compile --json
#    document and status, and package bytes as the native out/default/scenario-tool
#    (built first when missing) over every fixture under tests/data and
#    generated scenarios (scripts/wasm-identity.py; SB_WASM_GENERATED,
#    default 300);
#  - the page built by scripts/playground.sh, at most 3 MB;
#  - the page in headless Chromium (web/test/pagina.test.js, playwright-core
#    from web/'s committed lockfile, no browser downloaded), which also
#    sets a GPX track dropped onto the page against the native `import` and
#    prints the page's speed figures (its "# measures:" line); screenshots
#    in out/ci-artifacts/playground/.
# Each step is a check in TAP, counted by prove (scripts/tap.sh), which ends
# with "Result: PASS" or "Result: FAIL" and a non-zero status on any failure.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# shellcheck source=scripts/tap.sh
source "$root/scripts/tap.sh"
tap_sotto_prove "$0" "$@"

inizio=$SECONDS
log() { echo "== wasm: $* ($((SECONDS - inizio)) s)"; }

ambiente() {
  NODE_PATH="$(scripts/ensure-emscripten.sh)" && export NODE_PATH
}
tap_passo "Emscripten, Node.js and Chromium are there" ambiente || tap_fine
export NODE_PATH=/usr/share/nodejs

nativo() {
  [ -x out/default/scenario-tool ] && return 0
  scripts/ensure-tools.sh && cmake --preset default > /dev/null && cmake --build --preset default --target scenario-tool
}
tap_passo "native scenario-tool (default preset)" nativo || tap_fine

log "build the module"
# A compiler cache, where there is one, serves Emscripten's compiler too.
if command -v ccache > /dev/null && [[ -z ${CMAKE_CXX_COMPILER_LAUNCHER:-} ]]; then
  export CMAKE_CXX_COMPILER_LAUNCHER=ccache
fi
modulo() {
  local geo
  geo="$(scripts/wasm-geo-deps.sh)" &&
    cmake --preset wasm -DSB_GEO_PREFIX="$geo" > /dev/null &&
    cmake --build --preset wasm --target scenario-playground
}
tap_passo "the page's module builds (wasm preset)" modulo || tap_fine

log "identity"
tap_passo "WebAssembly and native build: same check and compile documents, same package bytes" \
  python3 scripts/wasm-identity.py --generated "${SB_WASM_GENERATED:-300}"

log "the page"
tap_passo "npm ci (web/)" bash -c 'cd web && npm ci --no-audit --no-fund' || tap_fine
pagina=""
costruisci_pagina() {
  pagina="$(scripts/playground.sh)" && echo "$pagina" && [ -f "$pagina" ]
}
tap_verifica "scripts/playground.sh builds the page" costruisci_pagina || tap_fine
rm -rf out/ci-artifacts/playground
tap_passo "the page in headless Chromium" \
  env SB_PAGE="$pagina" SB_TOOL="$root/out/default/scenario-tool" \
  SB_SCREENSHOTS="$root/out/ci-artifacts/playground" bash -c 'cd web && node --test test/'
log "done"
tap_fine
