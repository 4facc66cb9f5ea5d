// Elevation models: a grid of heights on the map, read from an SRTM tile
// (.hgt) or a GeoTIFF in geographic coordinates, and the height at any point
// inside it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geo/traccia.hpp"

namespace geo {

// The heights at the grid's posts, row by row from north to south, each row
// from west to east: post (riga, colonna) stands at latitude
// nord - riga * passo_lat and longitude ovest + colonna * passo_lon. A void
// post (no measurement) holds NaN.
struct dem {
  std::size_t righe = 0;
  std::size_t colonne = 0;
  double nord = 0;
  double ovest = 0;
  double passo_lat = 0;
  double passo_lon = 0;
  std::vector<float> quote;
};

// Reads an elevation model: an SRTM tile named for its south-west corner
// (N46E009.hgt; 1201 or 3601 posts a side) or a single-band GeoTIFF in
// latitude and longitude. On failure `out` is left empty and the error
// names the file and the place (65: not such a model; 66: cannot be read).
std::optional<errore_traccia> carica_dem(const std::string& percorso, dem& out);

// The height at a point, interpolated bilinearly between the four posts
// around it; nothing outside the model or next to a void post.
std::optional<double> quota_dem(const dem& d, double lat, double lon);

}  // namespace geo
