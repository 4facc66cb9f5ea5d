// The gradient rows: the elevation read where the fitted plan passes each
// route metre, each cell's gradient in whole per mille over its route
// metres (fitted over a wider window when the elevation is noisy), and one
// row wherever it changes.
#pragma once

#include <cstdint>
#include <vector>

#include "geo/adattamento.hpp"
#include "geo/linea_reale.hpp"

namespace geo {

struct riga_pendenza {
  std::int32_t posizione = 0;
  std::int32_t valore = 0;  // per mille, + uphill
};

// The elevation where the plan passes route metre `m` (0 to L).
double quota_al_metro(const linea_reale& l, const piano_adattato& p, std::int32_t m);

// The rows, the first at 0; a single row of 0 when the track has no
// elevation. A noisy profile changes its whole per mille only once the
// measured gradient lies well past the midpoint (no row for each flicker).
std::vector<riga_pendenza> pendenze(const linea_reale& l, const piano_adattato& p);

}  // namespace geo
