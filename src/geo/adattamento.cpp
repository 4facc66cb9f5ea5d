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
// A receiver's track (points scattering by `rumore_ricevitore` metres or
// more, far beyond a map's drawing) is steered more gently still, and only
// by how far the plan lies beside it beyond `fascia_scarto` metres and by
// how far its heading is off beyond `fascia_direzione` radians: the smoothed
// track's leftover scatter is of that size, and chasing it costs a row per
// wobble.
constexpr double rumore_ricevitore = 2;
constexpr double passo_ritorno_ricevitore = 65;
constexpr double isteresi_ricevitore = 0.3;
constexpr double fascia_scarto = 0.5;
constexpr double fascia_direzione = 0.006;
// The track's curvature is read this many samples ahead of the plan.
constexpr std::size_t anticipo = 2;
// The route ends at the plan point nearest the track's last point as
// measured, looked for this many metres back from where the plan passes
// the smoothed track's end (smoothing may carry the end on past it).
constexpr std::int32_t ricerca_fine = 60;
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

// The fit as it runs: the track, the simulated plan and where on the track
// its last point lies.
struct corsa_adattamento {
  const linea_reale& l;
  std::size_t n;
  std::size_t i = 0;               // the track's segment (sample i to i + 1) beside the plan
  double tx = 0, ty = 1, len = 1;  // that segment's direction and length
  double lungo = 0;                // the plan's last point along it
  model::coda_piano c;             // points 0 and 1: (0, 0) and (0, 1)

  explicit corsa_adattamento(const linea_reale& linea) : l(linea), n(linea.p.size()) {}

  // Where the track's step from sample k to k + 1 points, and its length.
  void tangente(std::size_t k) {
    const std::size_t a = k + 1 < n ? k : k - 1;
    tx = l.p[a + 1].x - l.p[a].x;
    ty = l.p[a + 1].y - l.p[a].y;
    len = std::hypot(tx, ty);
    if (len > 0) tx /= len, ty /= len;
  }
  double lungo_da(std::size_t k) const { return (c.x1 - l.p[k].x) * tx + (c.y1 - l.p[k].y) * ty; }
  // The segment the plan's last point lies beside: forward while the point
  // lies past the segment's end, else back while it lies before its start.
  // Gives the fractional sample there.
  double segui() {
    bool avanti = false;
    for (;;) {
      tangente(i);
      const double d = lungo_da(i);
      if (d > len && i + 2 < n) {
        ++i;
        avanti = true;
      } else if (d < 0 && i > 0 && !avanti) {
        --i;
      } else {
        break;
      }
    }
    tangente(i);
    lungo = lungo_da(i);
    return std::clamp(static_cast<double>(i) + (len > 0 ? lungo / len : 0), 0.0,
                      static_cast<double>(n - 1));
  }
  // The track's curvature here. The measured curvature ramps over the span
  // it is measured on where the real one steps (a curve's start or end):
  // within such a ramp the value before or after it is taken, whichever is
  // nearer, so the plan changes at once where the track does.
  double curvatura_pista() const {
    const std::size_t w = static_cast<std::size_t>(l.larghezza);
    const std::size_t qui = std::min(n - 1, i + anticipo);
    const double k_qui = l.curvatura[qui];
    const double k_prima = l.curvatura[qui >= w ? qui - w : 0],
                 k_dopo = l.curvatura[std::min(n - 1, qui + w)];
    return std::fabs(k_qui - k_prima) <= std::fabs(k_qui - k_dopo) ? k_prima : k_dopo;
  }
};

// How the curvature is chosen: the return's rate, the hysteresis and the
// smallest change made.
struct sterzo {
  double w_ritorno, ist, minimo;
  double fascia_e, fascia_psi;
};

sterzo sterzo_per(const linea_reale& l) {
  if (l.finestra_piano <= 0) return {1.0 / passo_ritorno, isteresi, 0.0, 0.0, 0.0};
  if (l.rumore_piano < rumore_ricevitore)
    return {1.0 / passo_ritorno_liscio, isteresi_liscia, cambio_minimo_liscio, 0.0, 0.0};
  return {1.0 / passo_ritorno_ricevitore, isteresi_ricevitore, cambio_minimo_liscio, fascia_scarto,
          fascia_direzione};
}

// A value less the band about zero it may wander in freely.
double oltre_fascia(double v, double fascia) {
  return std::copysign(std::max(0.0, std::fabs(v) - fascia), v);
}

// The level the plan takes next, from the one it has and the curvature wanted.
int livello_nuovo(int livello, double k_voluto, const sterzo& s) {
  const int vicino = piu_vicino(k_voluto);
  if (vicino == livello) return livello;
  const int verso = vicino > livello ? 1 : -1;
  const double corrente = livelli[static_cast<std::size_t>(livello)];
  const double prossimo = livelli[static_cast<std::size_t>(livello + verso)];
  const double salto = std::fabs(prossimo - corrente);
  const bool cambia = std::fabs(k_voluto - corrente) > std::max(salto * (0.5 + s.ist), s.minimo);
  return cambia ? vicino : livello;
}

// The rows: each run of one curved level, points a..b, is S = a − 1, N = b − a + 1.
// `scelte` holds the levels of points 2 on.
std::vector<riga_curva> righe_di(const std::vector<int>& scelte) {
  std::vector<riga_curva> curve;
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
      curve.push_back(r);
    }
    k = fine + 1;
  }
  return curve;
}

// The places tighter than the plan can follow, by route metre.
std::vector<tratto_stretto> tratti_stretti(const linea_reale& l, const piano_adattato& p) {
  std::vector<tratto_stretto> stretti;
  const std::size_t n = l.p.size();
  for (std::int32_t j = 0; j <= p.lunghezza; ++j) {
    const auto s = static_cast<std::size_t>(std::llround(p.campione[static_cast<std::size_t>(j)]));
    const double kr = std::fabs(l.curvatura[std::min(n - 1, s)]);
    if (kr > curvature_ammesse[5] * margine_stretto) {
      if (!stretti.empty() && stretti.back().a >= j - 1) {
        stretti.back().a = j;
        stretti.back().raggio = std::min(stretti.back().raggio, 1.0 / kr);
      } else {
        stretti.push_back({j, j, 1.0 / kr});
      }
    }
  }
  return stretti;
}

// The last route point: of the plan's points, the one nearest the track's
// measured end within `ricerca_fine` metres back from the last (never
// shortening the route below the shortest line, 500 m).
std::size_t fine_del_piano(const std::vector<punto_piano>& punti, const punto_piano& fine) {
  const std::size_t ultimo = punti.size() - 1;
  std::size_t meglio = ultimo;
  double d_meglio = std::hypot(punti[ultimo].x - fine.x, punti[ultimo].y - fine.y);
  const std::size_t da =
      std::max<std::size_t>(500, ultimo - std::min<std::size_t>(ultimo, ricerca_fine));
  for (std::size_t j = da; j < ultimo; ++j) {
    const double d = std::hypot(punti[j].x - fine.x, punti[j].y - fine.y);
    if (d < d_meglio) d_meglio = d, meglio = j;
  }
  return meglio;
}

}  // namespace

piano_adattato adatta_piano(const linea_reale& l) {
  piano_adattato out;
  corsa_adattamento f(l);
  std::vector<int> scelte;  // the level chosen for each point from 2 on
  out.campione = {0.0};     // the sample of each point, pushed as the next step finds it
  int livello = dritto;
  const sterzo s = sterzo_per(l);
  const double ultimo = static_cast<double>(f.n - 1);
  std::vector<punto_piano> punti = {{0, 0}};  // the plan's points, as the steps make them
  for (std::int64_t j = 2; j <= 1000000; ++j) {
    const double u = f.segui();
    // The plan has reached the track's end: the route ends at the point
    // nearest it (this one, or the one before when this lies beyond by more
    // than half a step).
    if (u >= ultimo - 1e-9) {
      if (f.lungo - f.len <= 0.5 || out.campione.size() < 3) {
        out.campione.push_back(u);
        punti.push_back({f.c.x1, f.c.y1});
      }
      break;
    }
    out.campione.push_back(u);  // point j − 1's
    punti.push_back({f.c.x1, f.c.y1});
    const std::size_t i = f.i;
    const double e = (f.c.x1 - l.p[i].x) * f.ty - (f.c.y1 - l.p[i].y) * f.tx;  // + to the right
    const double dir_piano = std::atan2(f.c.x1 - f.c.x2, f.c.y1 - f.c.y2);
    const double psi = angolo(dir_piano - l.direzione[i]);
    const double k_voluto = f.curvatura_pista() -
                            s.w_ritorno * s.w_ritorno * oltre_fascia(e, s.fascia_e) -
                            2 * s.w_ritorno * oltre_fascia(psi, s.fascia_psi);
    livello = livello_nuovo(livello, k_voluto, s);
    model::punto_successivo(f.c, livelli[static_cast<std::size_t>(livello)], livello != dritto);
    scelte.push_back(livello);
  }
  // Points 0 to L were looked up; scelte holds points 2 to L.
  out.campione.resize(fine_del_piano(punti, l.fine) + 1);
  scelte.resize(out.campione.size() >= 2 ? out.campione.size() - 2 : 0);
  out.lunghezza = static_cast<std::int32_t>(out.campione.size() - 1);
  out.curve = righe_di(scelte);
  out.stretti = tratti_stretti(l, out);
  return out;
}

}  // namespace geo
