#!/usr/bin/env bash
# Installs what the WebAssembly build and the page need when a fresh Debian
# machine lacks it: Emscripten (Debian's package, with the JavaScript parser
# its linker runs, node-acorn), Node.js and npm, and Chromium for the page's
# tests. Prints the NODE_PATH the linker needs; source it or use
#   export NODE_PATH=$(scripts/ensure-emscripten.sh)
set -euo pipefail
missing=()
command -v em++ > /dev/null || missing+=(emscripten)
[ -f /usr/share/nodejs/acorn/package.json ] || missing+=(node-acorn)
command -v node > /dev/null || missing+=(nodejs)
command -v npm > /dev/null || missing+=(npm)
command -v chromium > /dev/null || missing+=(chromium)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
# Debian's Emscripten finds its JavaScript modules (acorn) in Debian's folder
# of them, which a Node.js from elsewhere does not search by itself.
echo "/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
