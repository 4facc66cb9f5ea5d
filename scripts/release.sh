#!/usr/bin/env bash
# Builds every release artifact into out/release/, with their SHA256SUMS:
#
#   scenario-builder-VERSION-linux-x86_64.tar.gz   bin/, share/ (builders, docs, man page)
#   scenario-builder_VERSION_amd64.deb             the same, installed under /usr
#   scenario-builder-VERSION-windows-x86_64.zip    scenario-tool.exe, R47093.exe, builders/, docs/
#   scenario-texts-VERSION-linux-x64.vsix          the editor extension, for Linux
#   scenario-texts-VERSION-win32-x64.vsix          and for Windows
#   scenario-playground.html                       the checker in one page, offline
#
# Every package holds the builders of both systems (builders/R47093 and
# builders/R47093.exe), which `scenario-tool pack` appends a scenario to. The
# Linux build (preset default) and the Windows cross build (preset windows)
# are reused when they are there. Installs what it needs when missing (as
# root, apt-get). SB_RELEASE_VSIX=0 leaves the .vsix files out,
# SB_RELEASE_PAGE=0 the page (scripts/playground.sh, which installs
# Emscripten and Chromium when missing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
log() { echo "== release: $*"; }

mancanti=()
command -v x86_64-w64-mingw32-g++-posix > /dev/null || mancanti+=(g++-mingw-w64-x86-64)
command -v x86_64-w64-mingw32-windres > /dev/null || mancanti+=(binutils-mingw-w64-x86-64)
command -v strip > /dev/null || mancanti+=(binutils)
command -v sha256sum > /dev/null || mancanti+=(coreutils)
if [[ ${SB_RELEASE_VSIX:-1} != 0 ]]; then
  command -v npm > /dev/null || mancanti+=(npm)
  command -v node > /dev/null || mancanti+=(nodejs)
fi
if ((${#mancanti[@]} > 0)); then
  log "installing ${mancanti[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${mancanti[@]}" > /dev/null
fi
scripts/ensure-tools.sh

versione=$(sed -n 's/^project(scenario_builder VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[[ -n $versione ]] || { echo "release: no version in CMakeLists.txt" >&2; exit 1; }
uscita="$root/out/release"
stadio="$uscita/stage"
rm -rf "$uscita"
mkdir -p "$stadio"

log "Linux build (preset default)"
cmake --preset default ${SB_WERROR:+-DSB_WERROR=$SB_WERROR} > /dev/null
cmake --build --preset default --target scenario-tool R47093 manuale

log "Windows build (preset windows)"
# The geodata libraries for MinGW (import, export, compare and the
# OpenStreetMap readers), built once per set of versions.
geo_mingw=$(scripts/windows-geo-deps.sh)
cmake --preset windows ${SB_WERROR:+-DSB_WERROR=$SB_WERROR} -DSB_GEO_PREFIX="$geo_mingw" > /dev/null
cmake --build --preset windows

# Each package carries the other system's builder too, without its symbols.
strip -o "$stadio/R47093" out/default/R47093
x86_64-w64-mingw32-strip -o "$stadio/R47093.exe" out/windows/R47093.exe

log "Linux packages (.tar.gz, .deb)"
cmake out/default -DSB_BUILDER_WINDOWS="$stadio/R47093.exe" > /dev/null
(cd out/default && rm -rf pacchetti && cpack -G "TGZ;DEB" > "$stadio/cpack-linux.log") ||
  { cat "$stadio/cpack-linux.log"; exit 1; }
cp out/default/pacchetti/*.tar.gz out/default/pacchetti/*.deb "$uscita/"
# The staged builder goes away: the build folder no longer names it.
cmake out/default -DSB_BUILDER_WINDOWS= > /dev/null

log "Windows package (.zip)"
cmake out/windows -DSB_BUILDER_LINUX="$stadio/R47093" > /dev/null
(cd out/windows && rm -rf pacchetti && cpack -G ZIP > "$stadio/cpack-windows.log") ||
  { cat "$stadio/cpack-windows.log"; exit 1; }
cp out/windows/pacchetti/*.zip "$uscita/"
cmake out/windows -DSB_BUILDER_LINUX= > /dev/null

if [[ ${SB_RELEASE_VSIX:-1} != 0 ]]; then
  log "editor extension (.vsix per system)"
  # The packaging script takes the system the extension is for when it can
  # (a .vsix that carries scenario-tool for it); otherwise one .vsix serves
  # both and is named for each.
  if grep -q -- '--target' scripts/package-vscode.sh; then
    for sistema in linux-x64 win32-x64; do
      vsix=$(scripts/package-vscode.sh "$sistema" | tail -n 1)
      cp "$vsix" "$uscita/scenario-texts-$versione-$sistema.vsix"
    done
  else
    vsix=$(scripts/package-vscode.sh | tail -n 1)
    for sistema in linux-x64 win32-x64; do
      cp "$vsix" "$uscita/scenario-texts-$versione-$sistema.vsix"
    done
  fi
fi

if [[ ${SB_RELEASE_PAGE:-1} != 0 ]]; then
  log "the page (preset wasm)"
  scripts/playground.sh "$uscita/scenario-playground.html"
fi

rm -rf "$stadio"
(cd "$uscita" && sha256sum -- * > SHA256SUMS)
log "artifacts in $uscita:"
(cd "$uscita" && ls -l)
