#include "geo/profilo.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace geo {
namespace {

// The smoothing of a noisy elevation: how much a change of gradient from
// one cell to the next costs against the squared distance of the measured
// elevations from the profile, per square metre of elevation scatter.
constexpr double rigidita = 4000;
// The whole per mille: what a change of gradient costs against the squared
// distance, in per mille, of a cell's gradient from the smoothed one. A
// change is made where the new gradient holds over several cells.
constexpr double costo_cambio = 30;
// The steepest gradients a row holds.
constexpr std::int32_t pendenza_minima = -100, pendenza_massima = 155;

// Solves A x = b for a symmetric positive definite A with two diagonals
// beside the main one (d0: A[i][i], d1: A[i][i+1], d2: A[i][i+2]), by its
// banded LDLᵀ factors. False where A is not positive definite.
bool risolvi_pentadiagonale(const std::vector<double>& d0, const std::vector<double>& d1,
                            const std::vector<double>& d2, std::vector<double>& x) {
  const std::size_t n = d0.size();
  std::vector<double> d(n), l1(n, 0), l2(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= 2) l2[i] = d2[i - 2] / d[i - 2];
    if (i >= 1) l1[i] = (d1[i - 1] - (i >= 2 ? l2[i] * l1[i - 1] * d[i - 2] : 0.0)) / d[i - 1];
    d[i] = d0[i] - (i >= 1 ? l1[i] * l1[i] * d[i - 1] : 0.0) -
           (i >= 2 ? l2[i] * l2[i] * d[i - 2] : 0.0);
    if (!(d[i] > 0)) return false;
  }
  for (std::size_t i = 0; i < n; ++i)
    x[i] -= (i >= 1 ? l1[i] * x[i - 1] : 0.0) + (i >= 2 ? l2[i] * x[i - 2] : 0.0);
  for (std::size_t i = 0; i < n; ++i) x[i] /= d[i];
  for (std::size_t i = n; i-- > 0;)
    x[i] -= (i + 1 < n ? l1[i + 1] * x[i + 1] : 0.0) + (i + 2 < n ? l2[i + 2] * x[i + 2] : 0.0);
  return true;
}

// The smoothed gradient of each cell (per mille) of a noisy elevation: the
// profile of straight pieces between the cells' ends nearest the elevations
// measured at every route metre, each change of gradient between
// neighbouring cells costing `rigidita` times the elevation's scatter
// squared (a smoothing spline of degree one). Linear in the route length.
std::vector<double> pendenze_lisciate(const linea_reale& l, const piano_adattato& p,
                                      std::int32_t celle) {
  const auto n = static_cast<std::size_t>(celle) + 1;  // the cells' ends
  std::vector<double> d0(n, 0), d1(n, 0), d2(n, 0), b(n, 0);
  for (std::int32_t m = 0; m <= 50 * celle; ++m) {
    const auto c = static_cast<std::size_t>(std::min(m / 50, celle - 1));
    const double t = (m - 50.0 * static_cast<double>(c)) / 50.0, z = quota_al_metro(l, p, m);
    d0[c] += (1 - t) * (1 - t);
    d1[c] += (1 - t) * t;
    d0[c + 1] += t * t;
    b[c] += (1 - t) * z;
    b[c + 1] += t * z;
  }
  const double mu = rigidita * l.rumore_quota * l.rumore_quota;
  // The second difference E[i-1] − 2 E[i] + E[i+1] at each inner end.
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const std::size_t k[3] = {i - 1, i, i + 1};
    const double w[3] = {1, -2, 1};
    for (int r = 0; r < 3; ++r) {
      d0[k[r]] += mu * w[r] * w[r];
      if (r + 1 < 3) d1[k[r]] += mu * w[r] * w[r + 1];
    }
    d2[i - 1] += mu * w[0] * w[2];
  }
  std::vector<double> g(static_cast<std::size_t>(celle), 0);
  if (!risolvi_pentadiagonale(d0, d1, d2, b)) return g;
  // An elevation so absurd that the sums overflow leaves the line flat there.
  for (std::size_t c = 0; c + 1 < n; ++c) {
    g[c] = (b[c + 1] - b[c]) / 50.0 * 1000.0;
    if (!std::isfinite(g[c])) g[c] = 0;
  }
  return g;
}

// The whole per mille of each cell, constant over runs: the sequence nearest
// the smoothed gradients, each change costing `costo_cambio` (a shortest
// path over cells and per mille values, linear in the cells).
std::vector<std::int32_t> pendenze_intere(const std::vector<double>& g) {
  const std::size_t celle = g.size();
  double minimo = g.front(), massimo = g.front();
  for (double v : g) minimo = std::min(minimo, v), massimo = std::max(massimo, v);
  const auto basso = static_cast<std::int32_t>(
      std::clamp(std::floor(minimo), double{pendenza_minima}, double{pendenza_massima}));
  const auto alto = static_cast<std::int32_t>(
      std::clamp(std::ceil(massimo), double{pendenza_minima}, double{pendenza_massima}));
  const auto valori = static_cast<std::size_t>(alto - basso + 1);
  std::vector<double> costo(valori, 0), nuovo(valori);
  std::vector<std::uint8_t> resta(celle * valori, 1);  // 1: the cell before had the same value
  std::vector<std::size_t> migliore_prima(celle, 0);
  for (std::size_t c = 0; c < celle; ++c) {
    const std::size_t m =
        static_cast<std::size_t>(std::min_element(costo.begin(), costo.end()) - costo.begin());
    migliore_prima[c] = m;
    for (std::size_t v = 0; v < valori; ++v) {
      const double qui = static_cast<double>(basso) + static_cast<double>(v) - g[c];
      const bool cambia = c > 0 && costo[m] + costo_cambio < costo[v];
      resta[c * valori + v] = cambia ? 0 : 1;
      nuovo[v] = (cambia ? costo[m] + costo_cambio : costo[v]) + qui * qui;
    }
    costo.swap(nuovo);
  }
  std::vector<std::int32_t> out(celle);
  auto v = static_cast<std::size_t>(std::min_element(costo.begin(), costo.end()) - costo.begin());
  for (std::size_t c = celle; c-- > 0;) {
    out[c] = basso + static_cast<std::int32_t>(v);
    if (!resta[c * valori + v]) v = migliore_prima[c];
  }
  return out;
}

}  // namespace

double quota_al_metro(const linea_reale& l, const piano_adattato& p, std::int32_t m) {
  if (l.quota.empty() || p.campione.empty()) return 0;
  const auto j = static_cast<std::size_t>(std::clamp<std::int32_t>(m, 0, p.lunghezza));
  const double u = std::clamp(p.campione[std::min(j, p.campione.size() - 1)], 0.0,
                              static_cast<double>(l.quota.size() - 1));
  const auto i = static_cast<std::size_t>(u);
  if (i + 1 >= l.quota.size()) return l.quota.back();
  const double f = u - static_cast<double>(i);
  return l.quota[i] + f * (l.quota[i + 1] - l.quota[i]);
}

std::vector<riga_pendenza> pendenze(const linea_reale& l, const piano_adattato& p) {
  if (l.quota.empty()) return {{0, 0}};
  const std::int32_t celle = std::max(1, p.lunghezza / 50);
  // Each cell's gradient: exact points give the elevation's change over the
  // cell's 50 route metres; noisy ones the smoothed profile's, made whole per
  // mille over runs. The route metre of each point comes from where the plan
  // passes it.
  std::vector<std::int32_t> interi(static_cast<std::size_t>(celle));
  if (l.finestra_quota > 0) {
    interi = pendenze_intere(pendenze_lisciate(l, p, celle));
  } else {
    double prima = quota_al_metro(l, p, 0);
    for (std::int32_t c = 0; c < celle; ++c) {
      const double dopo = quota_al_metro(l, p, 50 * (c + 1));
      const double g = (dopo - prima) / 50.0 * 1000.0;
      const auto intero = static_cast<std::int32_t>(
          std::clamp(std::nearbyint(g), double{pendenza_minima}, double{pendenza_massima}));
      // A gradient exactly halfway keeps the one before.
      const bool cambia = c == 0 || std::fabs(g - interi[static_cast<std::size_t>(c) - 1]) > 0.5;
      interi[static_cast<std::size_t>(c)] =
          cambia ? intero : interi[static_cast<std::size_t>(c) - 1];
      prima = dopo;
    }
  }
  std::vector<riga_pendenza> righe;
  for (std::int32_t c = 0; c < celle; ++c) {
    const std::int32_t g = interi[static_cast<std::size_t>(c)];
    if (righe.empty() || g != righe.back().valore) righe.push_back({50 * c, g});
  }
  return righe;
}

}  // namespace geo
