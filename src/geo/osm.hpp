// Reading a railway line out of an OpenStreetMap extract (XML, plain or
// compressed, and PBF): the track ways chained into one line, the stations
// and halts beside it and its kilometre posts.
#pragma once

#include <string>

#include "geo/traccia.hpp"

namespace geo {

// Which line to take out of the extract.
//  - select: the name or ref of a route relation (route=train/railway/
//    tracks) or of the track ways themselves; empty takes every track.
//  - from, to: where the line starts and ends, each a station's name or
//    "LAT,LON" in degrees; empty takes the line's far ends.
struct scelta_osm {
  std::string select;
  std::string from;
  std::string to;
};

// The points of the chosen line in order (from `from` to `to` when given),
// one per node of the ways, with the stations and kilometre posts found near
// it in the same order. Never throws: a file that cannot be read or holds no
// such line comes back as an error naming the file and the place.
lettura_traccia leggi_osm(const std::string& percorso, const scelta_osm& scelta);

}  // namespace geo
