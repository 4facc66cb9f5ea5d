#include "geo/linea_reale.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <unordered_map>

namespace geo {
namespace {

constexpr double salto_massimo = 5000;  // metres between neighbouring points
constexpr double latitudine_massima = 84;

std::string numero(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.7g", v);
  return b;
}

errore_traccia errore(const std::string& nome, std::size_t i, const std::string& perche) {
  return {65, nome + ": point " + std::to_string(i + 1) + ": " + perche};
}

double cross(punto_piano a, punto_piano b) { return a.x * b.y - a.y * b.x; }
punto_piano meno(punto_piano a, punto_piano b) { return {a.x - b.x, a.y - b.y}; }

// Whether segments ab and cd cross or touch.
bool si_toccano(punto_piano a, punto_piano b, punto_piano c, punto_piano d) {
  const double d1 = cross(meno(b, a), meno(c, a)), d2 = cross(meno(b, a), meno(d, a));
  const double d3 = cross(meno(d, c), meno(a, c)), d4 = cross(meno(d, c), meno(b, c));
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// The first segment that crosses an earlier one more than `intreccio_locale`
// metres of track before it (its index), found through a grid of 250 m
// squares: each segment is set against those that share a square with it.
// A tangle within a few points is a receiver's scatter about a line (3 m of
// scatter on points 10 m apart crosses itself now and then), not a route
// that runs back over itself.
std::optional<std::size_t> incrocio(const std::vector<punto_piano>& q) {
  constexpr double lato = 250;
  constexpr double intreccio_locale = 50;
  std::vector<double> progressiva(q.size(), 0);
  for (std::size_t i = 1; i < q.size(); ++i)
    progressiva[i] = progressiva[i - 1] + std::hypot(q[i].x - q[i - 1].x, q[i].y - q[i - 1].y);
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> griglia;
  auto chiave = [](std::int64_t cx, std::int64_t cy) {
    return (static_cast<std::uint64_t>(cx) << 32) ^ static_cast<std::uint64_t>(cy & 0xffffffff);
  };
  for (std::size_t i = 0; i + 1 < q.size(); ++i) {
    const auto x0 = static_cast<std::int64_t>(std::floor(std::min(q[i].x, q[i + 1].x) / lato));
    const auto x1 = static_cast<std::int64_t>(std::floor(std::max(q[i].x, q[i + 1].x) / lato));
    const auto y0 = static_cast<std::int64_t>(std::floor(std::min(q[i].y, q[i + 1].y) / lato));
    const auto y1 = static_cast<std::int64_t>(std::floor(std::max(q[i].y, q[i + 1].y) / lato));
    for (std::int64_t cx = x0; cx <= x1; ++cx) {
      for (std::int64_t cy = y0; cy <= y1; ++cy) {
        auto& v = griglia[chiave(cx, cy)];
        for (std::uint32_t s : v) {
          if (s + 1 < i && progressiva[i] - progressiva[s + 1] > intreccio_locale &&
              si_toccano(q[s], q[s + 1], q[i], q[i + 1]))
            return i;
        }
        v.push_back(static_cast<std::uint32_t>(i));
      }
    }
  }
  return std::nullopt;
}

double mediana(std::vector<double> v) {
  if (v.empty()) return 0;
  auto m = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), m, v.end());
  return *m;
}

// The value at t of the least-squares quadratic through v[a..b].
double quadratica(const std::vector<double>& v, std::size_t a, std::size_t b, std::size_t t) {
  double s[5] = {}, r[3] = {};
  for (std::size_t i = a; i <= b; ++i) {
    const double u = static_cast<double>(i) - static_cast<double>(t);
    double p = 1;
    for (int k = 0; k < 5; ++k) {
      s[k] += p;
      if (k < 3) r[k] += p * v[i];
      p *= u;
    }
  }
  // The normal equations, 3 × 3, by Cramer's rule: only the constant term.
  const double m[3][3] = {{s[0], s[1], s[2]}, {s[1], s[2], s[3]}, {s[2], s[3], s[4]}};
  auto det = [](const double x[3][3]) {
    return x[0][0] * (x[1][1] * x[2][2] - x[1][2] * x[2][1]) -
           x[0][1] * (x[1][0] * x[2][2] - x[1][2] * x[2][0]) +
           x[0][2] * (x[1][0] * x[2][1] - x[1][1] * x[2][0]);
  };
  const double d = det(m);
  if (std::fabs(d) < 1e-12) return v[t];
  double m0[3][3] = {{r[0], s[1], s[2]}, {r[1], s[2], s[3]}, {r[2], s[3], s[4]}};
  return det(m0) / d;
}

// Local quadratic regression over ±h samples (the Savitzky–Golay smoothing):
// straights and circular arcs pass unchanged, the scatter is averaged out.
// Near the ends the window keeps its width and the fit is read off-centre.
std::vector<double> leviga(const std::vector<double>& v, std::size_t h) {
  const std::size_t n = v.size();
  if (h == 0 || n < 2 * h + 1) return v;
  std::vector<double> peso(2 * h + 1);
  const double hh = static_cast<double>(h);
  const double den = (2 * hh + 1) * (4 * hh * hh + 4 * hh - 3);
  for (std::size_t k = 0; k <= 2 * h; ++k) {
    const double t = static_cast<double>(k) - hh;
    peso[k] = (3 * (3 * hh * hh + 3 * hh - 1) - 15 * t * t) / den;
  }
  std::vector<double> out(n);
  for (std::size_t i = h; i + h < n; ++i) {
    double s = 0;
    const double* p = v.data() + (i - h);
    for (std::size_t k = 0; k <= 2 * h; ++k) s += peso[k] * p[k];
    out[i] = s;
  }
  for (std::size_t i = 0; i < h; ++i) {
    out[i] = quadratica(v, 0, 2 * h, i);
    out[n - 1 - i] = quadratica(v, n - 1 - 2 * h, n - 1, n - 1 - i);
  }
  return out;
}

}  // namespace

double angolo(double a) {
  while (a > std::numbers::pi) a -= 2 * std::numbers::pi;
  while (a < -std::numbers::pi) a += 2 * std::numbers::pi;
  return a;
}

std::optional<errore_traccia> controlla_traccia(const traccia& t, const std::string& nome) {
  if (t.punti.empty()) return errore_traccia{65, nome + ": the track holds no point"};
  for (std::size_t i = 0; i < t.punti.size(); ++i) {
    const punto_traccia& p = t.punti[i];
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || p.lat < -90 || p.lat > 90 ||
        p.lon < -180 || p.lon > 180)
      return errore(
          nome, i, "coordinates " + numero(p.lat) + ", " + numero(p.lon) + " are not on the globe");
    if (std::fabs(p.lat) > latitudine_massima)
      return errore(nome, i,
                    "latitude " + numero(p.lat) +
                        " is too near a pole for the plan's flat map (beyond 84 degrees)");
    if (p.quota && (!std::isfinite(*p.quota) || std::fabs(*p.quota) > 10000))
      return errore(nome, i,
                    "elevation " + numero(*p.quota) + " m is not an elevation on the ground");
  }
  const proiezione pr(ancora{t.punti[0].lat, t.punti[0].lon, 0});
  std::vector<punto_piano> q;
  std::vector<std::size_t> origine;
  q.reserve(t.punti.size());
  for (std::size_t i = 0; i < t.punti.size(); ++i) {
    const punto_piano p = pr.al_piano(t.punti[i].lat, t.punti[i].lon);
    if (!q.empty()) {
      const double d = std::hypot(p.x - q.back().x, p.y - q.back().y);
      if (d > salto_massimo)
        return errore(nome, i,
                      "it lies " + numero(std::round(d / 100) / 10) +
                          " km from the point before it: a gap in the track (at most 5 km)");
      if (d < 0.01) continue;  // the same place again
    }
    q.push_back(p);
    origine.push_back(i);
  }
  if (q.size() < 2)
    return errore_traccia{65, nome + ": the track has a single place: a line needs at least two"};
  if (auto i = incrocio(q)) return errore(nome, origine[*i], "the track crosses itself here");
  return std::nullopt;
}

double campione_vicino(const linea_reale& l, punto_piano q) {
  double migliore = INFINITY;
  double u = 0;
  for (std::size_t i = 0; i + 1 < l.p.size(); ++i) {
    const punto_piano a = l.p[i], b = l.p[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((q.x - a.x) * dx + (q.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double d = std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y);
    if (d < migliore) {
      migliore = d;
      u = static_cast<double>(i) + t;
    }
  }
  return u;
}

namespace {

// The track's points on a provisional map whose origin is the first point,
// each place once, with their elevation (0 unless every point has one).
struct punti_mappa {
  std::vector<punto_piano> q;
  std::vector<double> z;
  std::vector<double> passi;  // metres from each point to the next
  bool con_quota = false;
};

punti_mappa sulla_mappa(const traccia& t, const proiezione& pr) {
  punti_mappa m;
  m.con_quota = std::all_of(t.punti.begin(), t.punti.end(),
                            [](const punto_traccia& p) { return p.quota.has_value(); });
  for (const punto_traccia& p : t.punti) {
    const punto_piano c = pr.al_piano(p.lat, p.lon);
    if (!m.q.empty() && std::hypot(c.x - m.q.back().x, c.y - m.q.back().y) < 0.01) continue;
    m.q.push_back(c);
    m.z.push_back(m.con_quota ? *p.quota : 0.0);
  }
  for (std::size_t i = 1; i < m.q.size(); ++i)
    m.passi.push_back(std::hypot(m.q[i].x - m.q[i - 1].x, m.q[i].y - m.q[i - 1].y));
  return m;
}

// The scatter across the track: each point against the chord of its two
// neighbours (a robust estimate, from the median). Along straights and
// arcs of measured points it stays within centimetres. Likewise the
// elevation's scatter.
void stima_rumore(const punti_mappa& m, linea_reale& l) {
  std::vector<double> scarti, scarti_z;
  const auto& q = m.q;
  for (std::size_t i = 1; i + 1 < q.size(); ++i) {
    const punto_piano c = meno(q[i + 1], q[i - 1]);
    const double len = std::hypot(c.x, c.y);
    if (len > 0) scarti.push_back(std::fabs(cross(c, meno(q[i], q[i - 1]))) / len);
    scarti_z.push_back(std::fabs(m.z[i] - 0.5 * (m.z[i - 1] + m.z[i + 1])));
  }
  l.rumore_piano = mediana(scarti) / 0.826;
  l.rumore_quota = m.con_quota ? mediana(scarti_z) / 0.826 : 0;
}

// Samples one metre apart along the points (elevation along with them).
struct campioni_metro {
  std::vector<double> xs, ys, zs;
};

campioni_metro a_ogni_metro(const punti_mappa& m) {
  campioni_metro c;
  const auto& q = m.q;
  std::size_t k = 0;
  double dentro = 0;  // metres into segment k
  c.xs.push_back(q[0].x), c.ys.push_back(q[0].y), c.zs.push_back(m.z[0]);
  for (;;) {
    dentro += 1.0;
    while (k + 1 < q.size() && dentro > m.passi[k]) dentro -= m.passi[k++];
    if (k + 1 >= q.size()) break;
    const double f = dentro / m.passi[k];
    c.xs.push_back(q[k].x + f * (q[k + 1].x - q[k].x));
    c.ys.push_back(q[k].y + f * (q[k + 1].y - q[k].y));
    c.zs.push_back(m.z[k] + f * (m.z[k + 1] - m.z[k]));
  }
  if (dentro - 1.0 < m.passi.back() - 1e-6 || c.xs.size() == 1) {
    c.xs.push_back(q.back().x), c.ys.push_back(q.back().y), c.zs.push_back(m.z.back());
  }
  return c;
}

// The anchor (the first sample, heading along the first metres) and the
// samples turned into the plan's frame, with the metres along them.
void orienta(const campioni_metro& c, const punto_piano& fine, const proiezione& pr,
             linea_reale& l) {
  const std::size_t n = c.xs.size();
  const std::size_t avanti = std::min<std::size_t>(n - 1, 1);
  const double h0 = std::atan2(c.xs[avanti] - c.xs[0], c.ys[avanti] - c.ys[0]);
  double lat0 = 0, lon0 = 0;
  pr.alla_mappa({c.xs[0], c.ys[0]}, lat0, lon0);
  double gradi = h0 * 180.0 / std::numbers::pi;  // clockwise from north, 0 to 360
  if (gradi < 0) gradi += 360;
  l.a = ancora{lat0, lon0, gradi};
  const double se = std::sin(h0), co = std::cos(h0);
  l.p.resize(n);
  l.ascissa.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double e = c.xs[i] - c.xs[0], nn = c.ys[i] - c.ys[0];
    l.p[i] = {e * co - nn * se, e * se + nn * co};
    l.ascissa[i] =
        i == 0 ? 0
               : l.ascissa[i - 1] + std::hypot(l.p[i].x - l.p[i - 1].x, l.p[i].y - l.p[i - 1].y);
  }
  const double e = fine.x - c.xs[0], nn = fine.y - c.ys[0];
  l.fine = {e * co - nn * se, e * se + nn * co};
}

// Heading at each sample, unwrapped: the chord from w samples before to w
// after (on a circular arc, the tangent at the middle, whatever the
// spacing of the measured points); then the curvature over the same span.
// A smoothed track takes a wider span: its leftover scatter is slow.
void direzioni(double passo_tipico, linea_reale& l) {
  const std::size_t n = l.p.size();
  double larghezza = std::clamp(passo_tipico, 2.0, 25.0);
  if (l.finestra_piano > 0) larghezza = std::max(larghezza, l.finestra_piano / 3);
  const auto w = static_cast<std::size_t>(larghezza);
  l.larghezza = static_cast<double>(w);
  l.direzione.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Near the ends the span shrinks on both sides, so the chord stays
    // centred on the sample.
    const std::size_t r = std::max<std::size_t>(1, std::min({w, i, n - 1 - i}));
    const std::size_t a = i >= r ? i - r : 0, b = std::min(n - 1, i + r);
    const double d = std::atan2(l.p[b].x - l.p[a].x, l.p[b].y - l.p[a].y);
    l.direzione[i] = i == 0 ? d : l.direzione[i - 1] + angolo(d - l.direzione[i - 1]);
  }
  l.curvatura.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t a = i >= w ? i - w : 0, b = std::min(n - 1, i + w);
    const double ds = l.ascissa[b] - l.ascissa[a];
    l.curvatura[i] = ds > 0 ? (l.direzione[b] - l.direzione[a]) / ds : 0;
  }
}

}  // namespace

linea_reale prepara_linea(const traccia& t) {
  linea_reale l;
  const proiezione pr(ancora{t.punti[0].lat, t.punti[0].lon, 0});
  const punti_mappa m = sulla_mappa(t, pr);
  stima_rumore(m, l);
  const double passo_tipico = std::max(1.0, mediana(m.passi));
  campioni_metro c = a_ogni_metro(m);
  // Noisy points are smoothed over a window that grows with the scatter.
  if (l.rumore_piano > 0.5) {
    const auto h = static_cast<std::size_t>(std::clamp(100.0 * l.rumore_piano, 60.0, 400.0));
    l.finestra_piano = static_cast<double>(h);
    c.xs = leviga(c.xs, h);
    c.ys = leviga(c.ys, h);
  }
  // A noisy elevation is not smoothed here but by route metre, once the plan
  // is fitted (profilo.cpp); a figure above 0 marks it noisy (150 times the
  // scatter, as the report has always given it).
  if (m.con_quota && l.rumore_quota > 0.2)
    l.finestra_quota = std::clamp(150.0 * l.rumore_quota, 100.0, 2000.0);
  orienta(c, m.q.back(), pr, l);
  if (m.con_quota) l.quota = std::move(c.zs);
  direzioni(passo_tipico, l);
  return l;
}

}  // namespace geo
