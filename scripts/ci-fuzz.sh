#!/usr/bin/env bash
# Continuous integration: every fuzz harness for a bounded time (10 s each
# unless SB_FUZZ_SECONDS says otherwise), starting from the corpora kept in
# tests/fuzz/corpus; any finding fails the run. Longer runs, which grow those
# corpora: scripts/fuzz.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
exec scripts/fuzz.sh "${SB_FUZZ_SECONDS:-10}"
