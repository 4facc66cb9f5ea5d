#!/usr/bin/env bash
# Writes docs/codes.md anew from the codes table (the text of
# `scenario-tool explain`), docs/rows.md from the table of row kinds, and
# README.md's table of exit statuses from the table of statuses.
# The tests fail while a page and its table differ.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build --preset default --target scenario-tool >/dev/null
out/default/scenario-tool explain --markdown > docs/codes.md
out/default/scenario-tool explain --rows > docs/rows.md
# The README's table of exit statuses, between its two marker lines.
out/default/scenario-tool explain --statuses > out/default/statuses.md
python3 - out/default/statuses.md README.md <<'PY'
import sys
tabella, readme = open(sys.argv[1]).read(), sys.argv[2]
s = open(readme).read()
inizio = s.index("\n", s.index("<!-- exit statuses:")) + 1
fine = s.index("<!-- end of exit statuses -->")
open(readme, "w").write(s[:inizio] + tabella + s[fine:])
PY
echo "wrote docs/codes.md, docs/rows.md and README.md's table of exit statuses"
