#!/usr/bin/env bash
# Draws the embedded scenario into docs/route.png and the author's guide's
# line (docs/examples) into docs/valletta.png: builds the authoring tool,
# builds each scenario into a temporary folder, plots its three files and
# renders the SVG. Usage: scripts/render-route.sh [preset] (default: default).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"

scripts/ensure-tools.sh
if ! command -v rsvg-convert >/dev/null && ! command -v convert >/dev/null; then
  echo "installing: librsvg2-bin"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq librsvg2-bin
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" --target scenario-tool
tool="out/$preset/scenario-tool"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# render NAME PNG [plot options]: plots the build in $tmp/NAME into PNG.
render() {
  local nome="$1" png="$2"
  shift 2
  "$tool" plot --dir "$tmp/$nome" "$@" --out "$tmp/$nome.svg"
  mkdir -p docs
  if command -v rsvg-convert >/dev/null; then
    rsvg-convert --background-color=white -o "$png" "$tmp/$nome.svg"
  else
    convert -background white "$tmp/$nome.svg" "$png"
  fi
  echo "wrote $png"
}

# checked STATUS NAME: 0 built; 1 built, but the compilation recorded a code
# (the picture then shows the tables as far as they were filled); anything
# else: no files.
checked() {
  if [ "$1" -gt 1 ]; then
    echo "render-route: $2: the build wrote no files (exit status $1)" >&2
    exit "$1"
  fi
  [ "$1" -eq 1 ] && echo "render-route: warning: $2: a code was recorded; drawing what was written" >&2
  return 0
}

status=0
"$tool" build --out "$tmp/build" >/dev/null || status=$?
checked "$status" "embedded scenario"
render build docs/route.png

status=0
"$tool" compile --line docs/examples/VALLETTA_linea.txt --run "docs/examples/VALLETTA_R90001-.txt" \
  --out "$tmp/valletta" --name VALLETTA --code R90001 >/dev/null || status=$?
checked "$status" "docs/examples"
render valletta docs/valletta.png --name VALLETTA --code R90001
