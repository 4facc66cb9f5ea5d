#include "reader/progressive.hpp"

#include <cstdint>

namespace reader {
namespace {

struct riferimento {
  std::int32_t p = 0, k = 0, f = 0;
  int slot = -1;  // where it was read into: 0, 1, 2 for slots 81, 82, 83
};

riferimento da(const model::voce_stazione& v, int slot) {
  return {v.valore1, v.valore2, v.valore3, slot};
}
void in(model::voce_stazione& v, const riferimento& r) {
  v.valore1 = r.p;
  v.valore2 = r.k;
  v.valore3 = r.f;
}

// Slots 81 to 83 by decreasing position; the greatest must be strictly
// greatest, or all stay 0.
void per_posizione(const riferimento& T, const riferimento& D, const riferimento& U,
                   riferimento& s81, riferimento& s82, riferimento& s83) {
  if (T.p > D.p && T.p > U.p) {
    s81 = T;
    if (D.p > U.p) {
      s82 = D;
      s83 = U;
    } else {
      s82 = U;
      s83 = D;
    }
  } else if (D.p > T.p && D.p > U.p) {
    s81 = D;
    if (T.p > U.p) {
      s82 = T;
      s83 = U;
    } else {
      s82 = U;
      s83 = T;
    }
  } else if (U.p > T.p && U.p > D.p) {
    s81 = U;
    if (T.p > D.p) {
      s82 = T;
      s83 = D;
    } else {
      s82 = D;
      s83 = T;
    }
  }
}

// Slots 81 to 83 by kilometric value, where no position is given: the last
// test that holds decides.
void per_valore(const riferimento& T, const riferimento& D, const riferimento& U, riferimento& s81,
                riferimento& s82, riferimento& s83) {
  if (T.k > 0) {
    s81 = T;
    s82 = D;
    s83 = U;
  }
  if (D.k > 0) {
    s81 = D;
    s82 = T;
    s83 = U;
  }
  if (U.k > 0) {
    s81 = U;
    s82 = D;
    s83 = T;
  }
}

}  // namespace

void progressive_ordina(model::tabella_stazioni& tab, std::array<int, 3>* origine) {
  const riferimento T = da(tab[model::voce_progressiva_tre], 0);
  const riferimento D = da(tab[model::voce_progressiva_due], 1);
  const riferimento U = da(tab[model::voce_progressiva_uno], 2);
  riferimento s81, s82, s83;  // all 0 unless a case below applies

  std::int64_t somma = static_cast<std::int64_t>(T.p) + D.p + U.p;
  if (somma != 0) {
    per_posizione(T, D, U, s81, s82, s83);
  } else {
    per_valore(T, D, U, s81, s82, s83);
  }
  // K + 100 wraps in 32 bits.
  for (riferimento* r : {&s81, &s82, &s83}) {
    if (r->f == 1) r->k = static_cast<std::int32_t>(static_cast<std::uint32_t>(r->k) + 100u);
  }
  if (origine) *origine = {s81.slot, s82.slot, s83.slot};
  in(tab[model::voce_progressiva_tre], s81);
  in(tab[model::voce_progressiva_due], s82);
  in(tab[model::voce_progressiva_uno], s83);
}

}  // namespace reader
