#include "geo/adattamento.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "model/punto_piano.hpp"

namespace geo {
namespace {

// The allowed curvatures in order, with straight in the middle.
constexpr std::array<double, 13> livelli = {-0.003, -0.002, -0.001, -0.0004, -0.0002, -0.0001, 0.0,
                                            0.0001, 0.0002, 0.0004, 0.001,   0.002,   0.003};
constexpr int dritto = 6;

// How firmly the plan is steered back: a second-order correction of the
// distance beside the track and of the heading, critically damped over
// `passo_ritorno` metres (exact points), or more gently over
// `passo_ritorno_liscio` on a smoothed track, whose leftover scatter is slow.
constexpr double passo_ritorno = 25;
constexpr double passo_ritorno_liscio = 60;
// A change of curvature is made only once the wanted one lies this far past
// the midpoint towards the next level (a fraction of the gap), and on a
// smoothed track at least `cambio_minimo_liscio` away from the current one:
// fewer rows, at the cost of a wider weave about the track.
constexpr double isteresi = 0.1;
constexpr double isteresi_liscia = 0.5;
constexpr double cambio_minimo_liscio = 0.0002;
// The track's curvature is read this many samples ahead of the plan.
constexpr std::size_t anticipo = 2;
// Where the real radius is below the tightest the plan has (333 m), by more
// than this margin, the place is reported.
constexpr double margine_stretto = 1.05;

int piu_vicino(double k) {
  int m = 0;
  for (int i = 1; i < static_cast<int>(livelli.size()); ++i) {
    if (std::fabs(livelli[static_cast<std::size_t>(i)] - k) <
        std::fabs(livelli[static_cast<std::size_t>(m)] - k))
      m = i;
  }
  return m;
}

}  // namespace

piano_adattato adatta_piano(const linea_reale& l) {
  piano_adattato out;
  const std::size_t n = l.p.size();
  std::vector<int> scelte;  // the level chosen for each point from 2 on
  out.campione = {0.0};     // the sample of each point, pushed as the next step finds it
  model::coda_piano c;      // points 0 and 1: (0, 0) and (0, 1)
  std::size_t i = 0;
  int livello = dritto;
  const bool liscia = l.finestra_piano > 0;
  const double w_ritorno = 1.0 / (liscia ? passo_ritorno_liscio : passo_ritorno);
  const double ist = liscia ? isteresi_liscia : isteresi;
  const double minimo = liscia ? cambio_minimo_liscio : 0.0;
  // Where the track's step from sample i to i + 1 points, and its length.
  auto tangente = [&](std::size_t k, double& tx, double& ty, double& len) {
    const std::size_t a = k + 1 < n ? k : k - 1;
    tx = l.p[a + 1].x - l.p[a].x;
    ty = l.p[a + 1].y - l.p[a].y;
    len = std::hypot(tx, ty);
    if (len > 0) tx /= len, ty /= len;
  };
  for (std::int64_t j = 2; j <= 1000000; ++j) {
    const double px = c.x1, py = c.y1;
    // The track's segment (sample i to i + 1) the plan's last point lies
    // beside: forward while the point lies past the segment's end, else back
    // while it lies before its start.
    double tx = 0, ty = 1, len = 1;
    bool avanti = false;
    for (;;) {
      tangente(i, tx, ty, len);
      const double lungo = (px - l.p[i].x) * tx + (py - l.p[i].y) * ty;
      if (lungo > len && i + 2 < n) {
        ++i;
        avanti = true;
      } else if (lungo < 0 && i > 0 && !avanti) {
        --i;
      } else {
        break;
      }
    }
    tangente(i, tx, ty, len);
    const double lungo = (px - l.p[i].x) * tx + (py - l.p[i].y) * ty;
    const double u = std::clamp(static_cast<double>(i) + (len > 0 ? lungo / len : 0), 0.0,
                                static_cast<double>(n - 1));
    // The plan has reached the track's end: the route ends at the point
    // nearest it (this one, or the one before when this lies beyond by more
    // than half a step).
    if (u >= static_cast<double>(n - 1) - 1e-9) {
      if (lungo - len <= 0.5 || out.campione.size() < 3) out.campione.push_back(u);
      break;
    }
    out.campione.push_back(u);  // point j − 1's
    const double e =
        (px - l.p[i].x) * ty - (py - l.p[i].y) * tx;  // beside the track, + to the right
    const double dir_piano = std::atan2(c.x1 - c.x2, c.y1 - c.y2);
    const double psi = angolo(dir_piano - l.direzione[i]);
    // The track's curvature here. The measured curvature ramps over the
    // span it is measured on where the real one steps (a curve's start or
    // end): within such a ramp the value before or after it is taken,
    // whichever is nearer, so the plan changes at once where the track does.
    const std::size_t w = static_cast<std::size_t>(l.larghezza);
    const std::size_t qui = std::min(n - 1, i + anticipo);
    const double k_qui = l.curvatura[qui];
    const double k_prima = l.curvatura[qui >= w ? qui - w : 0],
                 k_dopo = l.curvatura[std::min(n - 1, qui + w)];
    const double k_pista =
        (std::fabs(k_qui - k_prima) <= std::fabs(k_qui - k_dopo) ? k_prima : k_dopo);
    const double k_voluto = k_pista - w_ritorno * w_ritorno * e - 2 * w_ritorno * psi;
    const int vicino = piu_vicino(k_voluto);
    bool cambia = false;
    if (vicino != livello) {
      const int verso = vicino > livello ? 1 : -1;
      const double corrente = livelli[static_cast<std::size_t>(livello)];
      const double prossimo = livelli[static_cast<std::size_t>(livello + verso)];
      const double salto = std::fabs(prossimo - corrente);
      cambia = std::fabs(k_voluto - corrente) > std::max(salto * (0.5 + ist), minimo);
    }
    if (cambia) livello = vicino;
    const double k = livelli[static_cast<std::size_t>(livello)];
    model::punto_successivo(c, k, livello != dritto);
    scelte.push_back(livello);
  }
  // Points 0 to L were looked up; scelte holds points 2 to L.
  scelte.resize(out.campione.size() >= 2 ? out.campione.size() - 2 : 0);
  out.lunghezza = static_cast<std::int32_t>(out.campione.size() - 1);

  // The rows: each run of one curved level, points a..b, is S = a − 1, N = b − a + 1.
  for (std::size_t k = 0; k < scelte.size();) {
    std::size_t fine = k;
    while (fine + 1 < scelte.size() && scelte[fine + 1] == scelte[k]) ++fine;
    if (scelte[k] != dritto) {
      const int d = scelte[k] - dritto;
      riga_curva r;
      r.inizio = static_cast<std::int32_t>(k + 2) - 1;
      r.lunghezza = static_cast<std::int32_t>(fine - k + 1);
      r.cifra = std::abs(d);
      r.destra = d > 0;
      out.curve.push_back(r);
    }
    k = fine + 1;
  }
  // The places tighter than the plan can follow, by route metre.
  std::size_t campione_j = 0;
  for (std::int32_t j = 0; j <= out.lunghezza; ++j) {
    const auto s =
        static_cast<std::size_t>(std::llround(out.campione[static_cast<std::size_t>(j)]));
    campione_j = std::min(n - 1, s);
    const double kr = std::fabs(l.curvatura[campione_j]);
    if (kr > curvature_ammesse[5] * margine_stretto) {
      if (!out.stretti.empty() && out.stretti.back().a >= j - 1) {
        out.stretti.back().a = j;
        out.stretti.back().raggio = std::min(out.stretti.back().raggio, 1.0 / kr);
      } else {
        out.stretti.push_back({j, j, 1.0 / kr});
      }
    }
  }
  return out;
}

}  // namespace geo
