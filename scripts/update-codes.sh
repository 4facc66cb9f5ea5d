#!/usr/bin/env bash
# Writes docs/codes.md anew from the codes table (the text of
# `scenario-tool explain`). The tests fail while the two differ.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target scenario-tool >/dev/null
out/default/scenario-tool explain --markdown > docs/codes.md
echo "wrote docs/codes.md"
