#!/usr/bin/env bash
# Builds the editor extension of editors/vscode into a .vsix, from the
# committed lockfile (npm ci) with the packager of its devDependencies.
# Prints the path of the package.
set -euo pipefail
cd "$(dirname "$0")/../editors/vscode"
[ -d node_modules ] && [ "${SB_NPM_CI:-1}" = 0 ] || npm ci --no-audit --no-fund >&2
npx --no-install vsce package --allow-missing-repository --skip-license --out scenario-texts.vsix >&2
echo "$PWD/scenario-texts.vsix"
