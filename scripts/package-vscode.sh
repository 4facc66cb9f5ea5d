#!/usr/bin/env bash
# Builds the editor extension of editors/vscode into a .vsix, from the
# committed lockfile (npm ci) with the packager of its devDependencies.
#   scripts/package-vscode.sh            a package for every platform, with no
#                                        server inside (scenario-tool is found
#                                        through the setting or the PATH)
#   scripts/package-vscode.sh linux-x64  a package that carries scenario-tool
#   scripts/package-vscode.sh win32-x64  a package that carries scenario-tool.exe
# The server is taken from $SCENARIO_TOOL when set, otherwise from
# out/default/scenario-tool (linux-x64) or out/windows/scenario-tool.exe
# (win32-x64: cmake --preset windows && cmake --build --preset windows
# --target scenario-tool); it must be there. docs/codes.md goes in too, for
# the links from each diagnostic's code.
# Prints the path of the package: editors/vscode/scenario-texts[-TARGET].vsix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
target="${1:-}"
cd "$root/editors/vscode"
# One packaging at a time: CI's scripts run side by side and share this
# folder (node_modules, dist/, bin/ and the .vsix).
mkdir -p "$root/out"
exec 9> "$root/out/.package-vscode.lock"
flock 9
case "$target" in
  "") server="" ;;
  linux-x64) server="${SCENARIO_TOOL:-$root/out/default/scenario-tool}" ;;
  win32-x64) server="${SCENARIO_TOOL:-$root/out/windows/scenario-tool.exe}" ;;
  *) echo "package-vscode.sh: unknown target '$target' (linux-x64 or win32-x64)" >&2; exit 64 ;;
esac
[ -d node_modules ] && [ "${SB_NPM_CI:-1}" = 0 ] || npm ci --no-audit --no-fund >&2
rm -rf bin
cp "$root/docs/codes.md" codes.md
trap 'rm -rf "$root/editors/vscode/bin" "$root/editors/vscode/codes.md"' EXIT
if [ -n "$target" ]; then
  if [ ! -f "$server" ]; then
    echo "package-vscode.sh: no server at $server: build it first" >&2
    exit 66
  fi
  mkdir -p bin
  # Copied without its debugging sections where a strip tool is there.
  if [ "$target" = win32-x64 ]; then
    x86_64-w64-mingw32-strip -o bin/scenario-tool.exe "$server" 2>/dev/null || cp "$server" bin/scenario-tool.exe
  else
    strip -o bin/scenario-tool "$server" 2>/dev/null || cp "$server" bin/scenario-tool
    chmod 755 bin/scenario-tool
  fi
  out="scenario-texts-$target.vsix"
  npx --no-install vsce package --target "$target" --no-dependencies --no-rewrite-relative-links --out "$out" >&2
else
  out="scenario-texts.vsix"
  npx --no-install vsce package --no-dependencies --no-rewrite-relative-links --out "$out" >&2
fi
echo "$PWD/$out"
