// The fit of the line description's plan to a real track: the curve rows
// whose compiled plan follows the track. The plan is simulated metre by
// metre with the plan's own arithmetic (each curved metre turns the step by
// k and lengthens it by √(1 + k²)); at each metre the allowed curvature (or
// straight) is chosen that steers the simulated plan back onto the track:
// the track's own curvature a little ahead, corrected by how far the plan
// lies beside the track and how far its heading is off. Errors so stay
// local instead of adding up downstream. The choices are then run-length
// encoded into rows with whole-metre starts and lengths.
#pragma once

#include <cstdint>
#include <vector>

#include "geo/linea_reale.hpp"

namespace geo {

// One curve row: the keyword's digit (1 to 6: 0.0001, 0.0002, 0.0004,
// 0.001, 0.002, 0.003 per metre) and side, the start S and length N: the
// plan's points S + 1 to S + N are curved.
struct riga_curva {
  std::int32_t inizio = 0;
  std::int32_t lunghezza = 0;
  int cifra = 1;
  bool destra = true;  // "curvad": bending right (+x); "curvas": left
};

// A stretch where the real track bends tighter than the plan can (radius
// below about 333 m): the route metres and the tightest real radius.
struct tratto_stretto {
  std::int32_t da = 0, a = 0;
  double raggio = 0;
};

struct piano_adattato {
  std::int32_t lunghezza = 0;  // the route length L: the plan point where the track ends
  std::vector<riga_curva> curve;
  std::vector<double>
      campione;  // for route metres 0..L: the track sample (fractional) the plan passes
  std::vector<tratto_stretto> stretti;
};

// The curvatures a curve row may give, by digit (index 0: digit 1).
inline constexpr double curvature_ammesse[6] = {0.0001, 0.0002, 0.0004, 0.001, 0.002, 0.003};

// The fit of a prepared track (at least two samples).
piano_adattato adatta_piano(const linea_reale& l);

}  // namespace geo
