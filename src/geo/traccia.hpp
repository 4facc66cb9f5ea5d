// A real line as measured: the points of a track on the map, in order along
// the line, with the stations and kilometre posts found near it. Every
// reader of a track format (GPX, GeoJSON, OpenStreetMap) gives one of these,
// and the fit of the line description starts from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace geo {

// One point of the track: WGS 84 degrees, and the elevation above the
// ellipsoid's geoid in metres where the source gives one.
struct punto_traccia {
  double lat = 0;
  double lon = 0;
  std::optional<double> quota;
};

// A station or halt found on or near the track: its name as the source
// spells it (UTF-8) and where it stands.
struct stazione_traccia {
  std::string nome;
  double lat = 0;
  double lon = 0;
};

// A kilometre post (OpenStreetMap's railway:position, or a named point that
// carries one): where it stands and its value in kilometres.
struct progressiva_traccia {
  double lat = 0;
  double lon = 0;
  double km = 0;
};

struct traccia {
  std::vector<punto_traccia> punti;
  std::vector<stazione_traccia> stazioni;
  std::vector<progressiva_traccia> progressive;
};

// Why a track could not be read: the exit status (65: the file does not
// have its format's layout or holds no usable track; 66: it cannot be opened
// or read) and a message that names the file and the place in it.
struct errore_traccia {
  int uscita = 65;
  std::string messaggio;
};

// A reader's answer: the track, or why there is none (then `t` is empty).
struct lettura_traccia {
  traccia t;
  std::optional<errore_traccia> errore;
};

}  // namespace geo
