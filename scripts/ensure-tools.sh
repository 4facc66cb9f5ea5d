#!/usr/bin/env bash
# Installs what the build needs when a fresh machine lacks it (Debian).
set -euo pipefail
missing=()
command -v cmake >/dev/null || missing+=(cmake)
command -v g++ >/dev/null || missing+=(g++)
command -v ninja >/dev/null || missing+=(ninja-build)
[ -f /usr/include/gtest/gtest.h ] || missing+=(libgtest-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
[ -f /usr/include/benchmark/benchmark.h ] || missing+=(libbenchmark-dev)
# The geodata readers: OpenStreetMap (libosmium, protozero and what they
# read with) and elevation models (libtiff).
[ -f /usr/include/osmium/osm.hpp ] || missing+=(libosmium2-dev)
[ -f /usr/include/protozero/pbf_reader.hpp ] || missing+=(libprotozero-dev)
[ -f /usr/include/expat.h ] || missing+=(libexpat1-dev)
[ -f /usr/include/bzlib.h ] || missing+=(libbz2-dev)
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
[ -f /usr/include/x86_64-linux-gnu/tiffio.h ] || [ -f /usr/include/tiffio.h ] || missing+=(libtiff-dev)
# The geodata of import, export and compare: projections and geodesics, and
# XML for GPX and KML.
[ -f /usr/include/GeographicLib/TransverseMercator.hpp ] || missing+=(libgeographiclib-dev)
[ -f /usr/include/pugixml.hpp ] || missing+=(libpugixml-dev)
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
fi
