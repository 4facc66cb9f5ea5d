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
  const double u = std::clamp(p.campione[std::min(j, p.campione.size() - 1)], 0.0, static_cast<double>(l.quota.size() - 1));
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
  double prima = quota_al_metro(l, p, 0);
  std::int32_t corrente = 0;
  for (std::int32_t c = 0; c < celle; ++c) {
    const double dopo = quota_al_metro(l, p, 50 * (c + 1));
    const double g = (dopo - prima) / 50.0 * 1000.0;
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
