#!/usr/bin/env bash
# Builds the page scenario-playground.html: the checker compiled to
# WebAssembly (preset wasm), the editors from web/'s committed lockfile, all
# in one file that works offline. Prints the page's path.
#   scripts/playground.sh [OUT.html]   (default out/playground/scenario-playground.html)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
uscita="$(realpath -m "${1:-out/playground/scenario-playground.html}")"
NODE_PATH="$(scripts/ensure-emscripten.sh)"
export NODE_PATH
{
  # GeographicLib and pugixml for the page's import of GPX and GeoJSON
  # tracks, built once with Emscripten (scripts/wasm-geo-deps.sh).
  geo="$(scripts/wasm-geo-deps.sh)"
  cmake --preset wasm -DSB_GEO_PREFIX="$geo" > /dev/null
  cmake --build --preset wasm --target scenario-playground
  [ -d web/node_modules/@codemirror/lint ] || (cd web && npm ci --no-audit --no-fund)
} >&2
mkdir -p "$(dirname "$uscita")"
node web/build.js out/wasm/scenario-playground.js "$uscita" >&2
echo "$uscita"
