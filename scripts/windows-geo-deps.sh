#!/usr/bin/env bash
# The geodata libraries for the Windows cross build. libosmium and protozero
# are header-only (the host's Debian headers serve); zlib comes from
# Debian's MinGW build (libz-mingw-w64-dev); bzip2, expat, libtiff,
# GeographicLib and pugixml, of which Debian ships no MinGW build, are built
# here from their Debian source packages, static, into out/geo-mingw/VERSIONS/
# (a folder per set of versions, so that a build is reused until a package
# changes). Prints that folder, which the windows preset is given as
# SB_GEO_PREFIX.
#
# Floating point as in the project's own code (-ffp-contract=off, no fast
# math): the projection's arithmetic is GeographicLib's, and the Windows
# tool must write the same coordinates as the Linux one.
#
# Needs root for apt-get (the packages, and a deb-src line of its own when
# the machine has none). Logs go to out/geo-mingw/log/.
set -euo pipefail
radice=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export DEBIAN_FRONTEND=noninteractive
triplet=x86_64-w64-mingw32

mancanti=()
command -v $triplet-gcc-posix > /dev/null || mancanti+=(gcc-mingw-w64-x86-64)
command -v $triplet-g++-posix > /dev/null || mancanti+=(g++-mingw-w64-x86-64)
[ -f /usr/$triplet/lib/libz.a ] || mancanti+=(libz-mingw-w64-dev)
[ -f /usr/include/osmium/osm.hpp ] || mancanti+=(libosmium2-dev)
[ -f /usr/include/protozero/pbf_reader.hpp ] || mancanti+=(libprotozero-dev)
# shellcheck source=scripts/sorgenti-debian.sh
source "$radice/scripts/sorgenti-debian.sh"
installa_mancanti "${mancanti[@]}"

sorgenti_debian
v_bzip2=$(versione bzip2)
v_expat=$(versione expat)
v_tiff=$(versione tiff)
v_geographiclib=$(versione geographiclib)
v_pugixml=$(versione pugixml)
if [ -z "$v_bzip2" ] || [ -z "$v_expat" ] || [ -z "$v_tiff" ] || [ -z "$v_geographiclib" ] || [ -z "$v_pugixml" ]; then
  echo "windows-geo-deps: no source packages for bzip2/expat/tiff/geographiclib/pugixml (apt-get update?)" >&2
  exit 1
fi
prefisso="$radice/out/geo-mingw/bzip2-${v_bzip2}_expat-${v_expat}_tiff-${v_tiff}"
prefisso+="_geographiclib-${v_geographiclib}_pugixml-${v_pugixml}"
if [ -f "$prefisso/.completo" ]; then
  echo "$prefisso"
  exit 0
fi

lavoro="$radice/out/geo-mingw/sorgenti"
registro="$radice/out/geo-mingw/log"
rm -rf "$lavoro" "$prefisso"
mkdir -p "$lavoro" "$registro" "$prefisso/include" "$prefisso/lib"
cd "$lavoro"
scarica_sorgenti "bzip2=$v_bzip2" "expat=$v_expat" "tiff=$v_tiff" "geographiclib=$v_geographiclib" "pugixml=$v_pugixml"
sorgente() { find "$lavoro" -maxdepth 1 -type d -name "$1-*" | head -1; }
toolchain="$radice/cmake/mingw-w64-x86_64.cmake"

# bzip2: no build system that cross-builds; its library is seven C files.
echo "building bzip2 $v_bzip2" >&2
d=$(sorgente bzip2)
oggetti=()
for c in blocksort huffman crctable randtable compress decompress bzlib; do
  $triplet-gcc-posix -O2 -c "$d/$c.c" -o "$lavoro/bz_$c.o"
  oggetti+=("$lavoro/bz_$c.o")
done
$triplet-ar rcs "$prefisso/lib/libbz2.a" "${oggetti[@]}"
cp "$d/bzlib.h" "$prefisso/include/"

comuni=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_C_FLAGS="-ffp-contract=off -fno-fast-math" -DCMAKE_CXX_FLAGS="-ffp-contract=off -fno-fast-math"
  -DCMAKE_INSTALL_PREFIX="$prefisso" -DBUILD_SHARED_LIBS=OFF -DCMAKE_FIND_ROOT_PATH="$prefisso;/usr/$triplet")

# expat without DTD support: an OpenStreetMap file has no DTD, and Debian's
# patched sources test XML_DTD's value, which its CMake build defines empty.
echo "building expat $v_expat" >&2
d=$(sorgente expat)
[ -f "$d/CMakeLists.txt" ] || d="$d/expat"
cmake -S "$d" -B "$lavoro/expat-build" "${comuni[@]}" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_DTD=OFF -DEXPAT_BUILD_TOOLS=OFF \
  -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF \
  -DEXPAT_BUILD_PKGCONFIG=OFF > "$registro/expat.log" 2>&1
cmake --build "$lavoro/expat-build" --target install >> "$registro/expat.log" 2>&1

# libtiff with deflate (zlib) and its built-in codecs (LZW, PackBits):
# what elevation models are written with; no image codecs.
echo "building tiff $v_tiff" >&2
d=$(sorgente tiff)
cmake -S "$d" -B "$lavoro/tiff-build" "${comuni[@]}" -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF \
  -Dtiff-docs=OFF -Dcxx=OFF -Dzlib=ON -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF \
  -Dlzma=OFF -Dwebp=OFF -Dzstd=OFF -Dpixarlog=OFF > "$registro/tiff.log" 2>&1
cmake --build "$lavoro/tiff-build" --target install >> "$registro/tiff.log" 2>&1

# GeographicLib: the library alone (its command-line tools are not
# needed), installed by hand: its headers, the Config.h its configuration
# writes (a static library: no dllimport) and the archive.
echo "building geographiclib $v_geographiclib" >&2
d=$(sorgente geographiclib)
cmake -S "$d" -B "$lavoro/geographiclib-build" "${comuni[@]}" -DBUILD_DOCUMENTATION=OFF -DBUILD_MANPAGES=OFF \
  -DCONVERT_WARNINGS_TO_ERRORS=OFF > "$registro/geographiclib.log" 2>&1
cmake --build "$lavoro/geographiclib-build" --target GeographicLib_STATIC >> "$registro/geographiclib.log" 2>&1
mkdir -p "$prefisso/include/GeographicLib"
cp "$d"/include/GeographicLib/*.hpp "$lavoro/geographiclib-build/include/GeographicLib/Config.h" \
  "$prefisso/include/GeographicLib/"
cp "$lavoro/geographiclib-build/lib/libGeographicLib.a" "$prefisso/lib/"

# pugixml with its CMake package, which the windows preset finds.
echo "building pugixml $v_pugixml" >&2
d=$(sorgente pugixml)
cmake -S "$d" -B "$lavoro/pugixml-build" "${comuni[@]}" -DPUGIXML_BUILD_TESTS=OFF > "$registro/pugixml.log" 2>&1
cmake --build "$lavoro/pugixml-build" --target install >> "$registro/pugixml.log" 2>&1

touch "$prefisso/.completo"
rm -rf "$lavoro"
echo "$prefisso"
