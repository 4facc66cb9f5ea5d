#!/usr/bin/env bash
# Writes docs/codes.md anew from the codes table (the text of
# `scenario-tool explain`), and docs/rows.md from the table of row kinds.
# The tests fail while a page and its table differ.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target scenario-tool >/dev/null
out/default/scenario-tool explain --markdown > docs/codes.md
out/default/scenario-tool explain --rows > docs/rows.md
echo "wrote docs/codes.md and docs/rows.md"
