#!/usr/bin/env bash
# The geodata libraries `import` reads GPX and GeoJSON tracks with, for the
# WebAssembly build of the page: GeographicLib (the projection) and pugixml
# (GPX), built with Emscripten from their Debian source packages, static,
# into out/geo-wasm/VERSIONS/ (a folder per set of versions, so that a build
# is reused until a package changes). Prints that folder, which the wasm
# preset is given as SB_GEO_PREFIX. OpenStreetMap files and elevation models
# (libosmium, expat, zlib, bzip2, libtiff) stay out of the page.
#
# Needs root for apt-get (a deb-src line of its own when the machine has
# none). Logs go to out/geo-wasm/log/.
set -euo pipefail
radice=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive

mancanti=()
command -v emcmake > /dev/null || mancanti+=(emscripten)
# shellcheck source=scripts/sorgenti-debian.sh
source "$radice/scripts/sorgenti-debian.sh"
installa_mancanti "${mancanti[@]}"
# Debian's Emscripten runs its JavaScript with the modules of Debian's folder.
export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"

sorgenti_debian
v_geographiclib=$(versione geographiclib)
v_pugixml=$(versione pugixml)
if [ -z "$v_geographiclib" ] || [ -z "$v_pugixml" ]; then
  echo "wasm-geo-deps: no source packages for geographiclib/pugixml (apt-get update?)" >&2
  exit 1
fi
# The folder is named by the versions and by this script's own text, so that
# a changed recipe builds again.
ricetta=$(sha256sum "${BASH_SOURCE[0]}" | cut -c1-8)
prefisso="$radice/out/geo-wasm/geographiclib-${v_geographiclib}_pugixml-${v_pugixml}_$ricetta"
if [ -f "$prefisso/.completo" ]; then
  echo "$prefisso"
  exit 0
fi

lavoro="$radice/out/geo-wasm/sorgenti"
registro="$radice/out/geo-wasm/log"
rm -rf "$lavoro" "$prefisso"
mkdir -p "$lavoro" "$registro" "$prefisso/include/GeographicLib" "$prefisso/lib"
cd "$lavoro"
scarica_sorgenti "geographiclib=$v_geographiclib" "pugixml=$v_pugixml"
sorgente() { find "$lavoro" -maxdepth 1 -type d -name "$1-*" | head -1; }
# A compiler cache, where there is one, serves Emscripten's compiler too.
cache=()
command -v ccache > /dev/null && cache=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
comuni=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF "${cache[@]}")

# GeographicLib: its headers with the Config.h its build writes, and of its
# library the sources the page links (the transverse Mercator projection and
# the angle arithmetic it uses), not its forty: a code that uses another of
# its classes fails to link until that class's source is added here.
oggetti_gl=(TransverseMercator Math)
echo "building geographiclib $v_geographiclib (WebAssembly: ${oggetti_gl[*]})" >&2
d=$(sorgente geographiclib)
emcmake cmake -S "$d" -B "$lavoro/gl-build" "${comuni[@]}" -DBUILD_DOCUMENTATION=OFF -DBUILD_MANPAGES=OFF \
  > "$registro/geographiclib.log" 2>&1
oggetti=()
for o in "${oggetti_gl[@]}"; do oggetti+=("src/CMakeFiles/GeographicLib_STATIC.dir/$o.cpp.o"); done
cmake --build "$lavoro/gl-build" --target "${oggetti[@]}" >> "$registro/geographiclib.log" 2>&1
(cd "$lavoro/gl-build" && emar rcs "$prefisso/lib/libGeographicLib.a" "${oggetti[@]}")
cp "$d"/include/GeographicLib/*.hpp "$lavoro/gl-build/include/GeographicLib/Config.h" "$prefisso/include/GeographicLib/"

# pugixml: one source file, installed with its CMake package.
echo "building pugixml $v_pugixml (WebAssembly)" >&2
d=$(sorgente pugixml)
emcmake cmake -S "$d" -B "$lavoro/pugi-build" "${comuni[@]}" -DCMAKE_INSTALL_PREFIX="$prefisso" \
  -DPUGIXML_BUILD_TESTS=OFF > "$registro/pugixml.log" 2>&1
cmake --build "$lavoro/pugi-build" --target install >> "$registro/pugixml.log" 2>&1

touch "$prefisso/.completo"
rm -rf "$lavoro"
echo "$prefisso"
