// The real track made ready for the fit: projected onto the plan, its points
// laid one metre apart along it (smoothed first when the points are noisy),
// with the heading and curvature at each, and the elevation where the
// track has one.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "geo/proiezione.hpp"
#include "geo/traccia.hpp"

namespace geo {

struct linea_reale {
  ancora a;                       // plan point 0 on the map, the plan's first heading
  std::vector<punto_piano> p;     // the samples, in the plan's frame
  std::vector<double> ascissa;    // metres along the (smoothed) track to each sample
  std::vector<double> direzione;  // heading, radians clockwise from the plan's +y
  std::vector<double> curvatura;  // per metre, positive bending right
  std::vector<double> quota;      // elevation at each sample (as measured); empty: none
  double rumore_piano = 0;        // the points' estimated scatter across the track (m)
  double rumore_quota = 0;        // the elevation's estimated scatter (m)
  double finestra_piano = 0;      // half-width of the plan smoothing (m); 0: none
  double finestra_quota = 0;      // > 0 where the elevation is smoothed (m); 0: none
  double larghezza = 1;           // half-span of the heading's chord (samples)
  punto_piano fine;               // the track's last point as measured, in the plan's frame
};

// Checks the points of a track read from `nome`: at least two distinct ones,
// every coordinate a number on the globe, away from the poles, no jump of
// more than 5 km between neighbours, never crossing itself. A point is named
// by its number in the file's order (from 1).
std::optional<errore_traccia> controlla_traccia(const traccia& t, const std::string& nome);

// The track ready for the fit; the track must have passed the check.
linea_reale prepara_linea(const traccia& t);

// An angle brought within ±π.
double angolo(double a);

// Where on the track a map point lies nearest: the fractional sample index.
double campione_vicino(const linea_reale& l, punto_piano q);

}  // namespace geo
