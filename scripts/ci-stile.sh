#!/usr/bin/env bash
# Continuous integration: the code's form.
#  - every C++ file of src/, tests/ and bench/ is as clang-format leaves it
#    (.clang-format; Debian's clang-format 14, installed when missing);
#  - no function body in src/, bench/ or scripts/ is longer than 60 lines
#    (scripts/lunghezze.py; a table of test cases may be longer).
# Prints each file or function at fault and fails on any.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang-format >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq clang-format >/dev/null
fi
falliti=0
mapfile -t sorgenti < <(git ls-files 'src/*.cpp' 'src/*.hpp' 'src/*.hpp.in' 'tests/*.cpp' 'tests/*.hpp' 'bench/*.cpp' 'bench/*.hpp' | grep -v '\.in$')
if ! clang-format --dry-run --Werror "${sorgenti[@]}" 2>/tmp/stile.$$; then
  grep 'clang-format-violations' /tmp/stile.$$ | cut -d: -f1 | sort -u | sed 's/^/not as clang-format leaves it: /'
  echo "run: clang-format -i FILE"
  falliti=1
fi
rm -f /tmp/stile.$$
lunghe="$(python3 scripts/lunghezze.py --max 60 src bench scripts)"
if [ -n "$lunghe" ]; then
  echo "function bodies over 60 lines:"
  echo "$lunghe"
  falliti=1
fi
if ((falliti)); then
  echo "style: FAILED"
  exit 1
fi
echo "style: every file formatted, no function over 60 lines"
