// GPX 1.1: the points of its tracks (every segment, in order) or, where it
// has no track, of its routes, with their elevation where given, and its
// waypoints as stations.
#pragma once

#include <string>
#include <string_view>

#include "geo/traccia.hpp"

namespace geo {

// `nome` names the file in messages; `byte` is its content.
lettura_traccia leggi_gpx(const std::string& nome, std::string_view byte);

}  // namespace geo
