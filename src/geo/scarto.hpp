// How far a line description's compiled plan lies from a real track: the
// line compiled by the compiler itself, and each plan point's distance to
// the nearest place on the track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "geo/proiezione.hpp"

namespace geo {

// The plan points 0 to L the compiler makes of a line description (its
// bytes, Windows-1252); nothing, with the code in `codice`, when the
// compilation records one.
std::optional<std::vector<punto_piano>> piano_compilato(const std::string& testo,
                                                        std::int32_t& codice);

struct scarto_km {
  std::int32_t km = 0;  // route metres 1000·km to 1000·km + 999
  double rms = 0;
  double max = 0;
};

struct scarto {
  double rms = 0, p95 = 0, max = 0;
  std::int32_t metro_max = 0;  // the route metre of the largest distance
  double lunghezza_reale = 0;  // along the track, metres
  double rapporto = 0;         // route length / length along the track
  std::vector<scarto_km> per_km;
};

// Distances of the plan points to the track (both in the plan's frame). The
// nearest place is followed along the track as the plan goes on, looking
// ahead and back a bounded stretch.
scarto misura_scarto(const std::vector<punto_piano>& piano,
                     const std::vector<punto_piano>& traccia);

}  // namespace geo
