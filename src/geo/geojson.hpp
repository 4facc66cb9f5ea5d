// GeoJSON: the LineString and MultiLineString geometries of its features,
// joined in order into one track ([longitude, latitude, elevation?]), and
// its Point features with a name as stations.
#pragma once

#include <string>
#include <string_view>

#include "geo/traccia.hpp"

namespace geo {

lettura_traccia leggi_geojson(const std::string& nome, std::string_view byte);

}  // namespace geo
