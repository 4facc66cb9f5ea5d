#include "geo/profilo.hpp"

#include <algorithm>
#include <cmath>

namespace geo {
namespace {

// How far past the midpoint between two whole per mille a noisy gradient
// must lie before the rows change to it.
constexpr double isteresi_rumore = 0.3;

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
  std::vector<riga_pendenza> righe;
  if (l.quota.empty()) return {{0, 0}};
  const double isteresi = l.finestra_quota > 0 ? isteresi_rumore : 0.0;
  const std::int32_t celle = std::max(1, p.lunghezza / 50);
  // Each cell's gradient: exact points give the elevation's change over the
  // cell's 50 route metres; noisy ones the slope of a straight line fitted by
  // least squares to the elevations over ± finestra_quota route metres about
  // the cell's middle (sums kept from the start, so each cell costs the
  // same). The route metre of each point comes from where the plan passes it.
  std::vector<double> somme_r, somme_rr, somme_z, somme_rz;
  if (l.finestra_quota > 0) {
    const std::size_t n = p.campione.size();
    somme_r.assign(n + 1, 0);
    somme_rr.assign(n + 1, 0);
    somme_z.assign(n + 1, 0);
    somme_rz.assign(n + 1, 0);
    for (std::size_t m = 0; m < n; ++m) {
      const double r = static_cast<double>(m),
                   z = quota_al_metro(l, p, static_cast<std::int32_t>(m));
      somme_r[m + 1] = somme_r[m] + r;
      somme_rr[m + 1] = somme_rr[m] + r * r;
      somme_z[m + 1] = somme_z[m] + z;
      somme_rz[m + 1] = somme_rz[m] + r * z;
    }
  }
  auto pendenza_cella = [&](std::int32_t c, double prima, double dopo) {
    if (l.finestra_quota <= 0) return (dopo - prima) / 50.0 * 1000.0;
    const auto n = static_cast<std::int64_t>(p.campione.size());
    const auto w = static_cast<std::int64_t>(l.finestra_quota);
    const std::int64_t centro = 50 * static_cast<std::int64_t>(c) + 25;
    const auto a = static_cast<std::size_t>(std::max<std::int64_t>(0, centro - w));
    const auto b = static_cast<std::size_t>(std::min<std::int64_t>(n, centro + w + 1));
    const double k = static_cast<double>(b - a);
    const double sr = somme_r[b] - somme_r[a], srr = somme_rr[b] - somme_rr[a];
    const double sz = somme_z[b] - somme_z[a], srz = somme_rz[b] - somme_rz[a];
    const double den = srr - sr * sr / k;
    return den > 0 ? (srz - sr * sz / k) / den * 1000.0 : 0.0;
  };
  double prima = quota_al_metro(l, p, 0);
  std::int32_t corrente = 0;
  for (std::int32_t c = 0; c < celle; ++c) {
    const double dopo = quota_al_metro(l, p, 50 * (c + 1));
    const double g = pendenza_cella(c, prima, dopo);
    prima = dopo;
    const auto intero = static_cast<std::int32_t>(std::clamp(std::nearbyint(g), -100.0, 155.0));
    if (righe.empty()) {
      righe.push_back({0, intero});
      corrente = intero;
    } else if (intero != corrente && std::fabs(g - corrente) > 0.5 + isteresi) {
      righe.push_back({50 * c, intero});
      corrente = intero;
    }
  }
  return righe;
}

}  // namespace geo
