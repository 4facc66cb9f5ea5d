// The compiled route on the map, for any map viewer: the plan's points as a
// line of latitudes and longitudes, with named points (stations, signals,
// speed limits) and their properties, as GeoJSON, GPX 1.1 or KML 2.2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geo/proiezione.hpp"

namespace geo {

struct punto_mappa {
  double lat = 0;
  double lon = 0;
};

struct segno_mappa {
  std::string nome;  // UTF-8
  std::string tipo;  // "station", "signal", "speed_limit"
  std::int32_t metro = 0;
  punto_mappa dove;
  std::vector<std::pair<std::string, std::string>> proprieta;
};

enum class formato_esportazione { geojson, gpx, kml };

// The format a name gives: "geojson", "gpx" or "kml".
std::optional<formato_esportazione> formato_esportazione_di(std::string_view nome);

// The plan's points on the map (every `passo` metres, and the last).
std::vector<punto_mappa> linea_sulla_mappa(const std::vector<punto_piano>& piano, const ancora& a,
                                           std::size_t passo);

std::string esporta(formato_esportazione f, const std::string& nome,
                    const std::vector<punto_mappa>& linea, const std::vector<segno_mappa>& segni);

}  // namespace geo
