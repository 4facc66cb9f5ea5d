/*
 * Compiles a line description into plan points and measures how far they lie from a track.
 * piano_compilato runs the line compiler into an in-memory plan and reads each point's x and y
 * back out of its bytes. misura_scarto walks those points in order, searching only a bounded
 * window of segments around the last nearest one, and gathers overall and per-kilometre distances.
 */
#include "geo/scarto.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/stato.hpp"
#include "reader/compila.hpp"

namespace geo {
namespace {

// How many track segments ahead of (and behind) the last nearest one are
// looked at for each plan point.
constexpr std::size_t finestra = 400;

// The projection parameter t is clamped to [0, 1], so a point past either end measures to that
// end; a zero-length segment measures to a.
double al_segmento(punto_piano q, punto_piano a, punto_piano b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  const double t =
      len2 > 0 ? std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - q.x, a.y + t * dy - q.y);
}

}  // namespace

std::optional<std::vector<punto_piano>> piano_compilato(const std::string& testo,
                                                        std::int32_t& codice) {
  model::stato_build s;
  s.nome_scenario = "IMPORT";
  s.codice_scenario = "R00001";
  model::piano_in_memoria m;
  s.uscita_piano = &m;
  reader::testi_scenario t;
  t.linea.presente = true;
  t.linea.byte = testo;
  std::int32_t posto = 80;
  reader::compila_linea(s, t, posto);
  codice = s.codice_errore;
  // A compile error or an unwritten plan gives nothing, with codice already set.
  if (s.codice_errore != 0 || !s.piano.esiste()) return std::nullopt;
  s.piano.completa();
  const std::int64_t l = s.tabella[model::voce_treno].valore2;
  // The plan file's halves: x of every point, then y; points 0 and 1 are
  // 16-bit integers, the rest floats (tag, then 8 bytes little-endian).
  const std::uint64_t inizio_y = model::byte_meta_piano(s.piano.M(), s.piano.M() - 1);
  auto valore = [&](std::uint64_t base, std::int64_t j) -> double {
    const std::uint64_t o = base + model::offset_punto(j);
    const auto* b = reinterpret_cast<const unsigned char*>(m.byte.data());
    if (j < 2) return static_cast<double>(static_cast<std::int16_t>(b[o + 2] | (b[o + 3] << 8)));
    std::uint64_t u = 0;
    // The highest byte (k = 7) is shifted in first, so the first byte ends lowest; memcpy then
    // reinterprets the bits as a double.
    for (int k = 7; k >= 0; --k) u = (u << 8) | b[o + 2 + static_cast<std::uint64_t>(k)];
    double v;
    std::memcpy(&v, &u, sizeof v);
    return v;
  };
  if (m.byte.size() < inizio_y + model::offset_punto(l + 1)) return std::nullopt;
  std::vector<punto_piano> p(static_cast<std::size_t>(l + 1));
  for (std::int64_t j = 0; j <= l; ++j)
    p[static_cast<std::size_t>(j)] = {valore(0, j), valore(inizio_y, j)};
  return p;
}

scarto misura_scarto(const std::vector<punto_piano>& piano,
                     const std::vector<punto_piano>& traccia) {
  scarto out;
  for (std::size_t i = 1; i < traccia.size(); ++i)
    out.lunghezza_reale +=
        std::hypot(traccia[i].x - traccia[i - 1].x, traccia[i].y - traccia[i - 1].y);
  if (piano.empty() || traccia.size() < 2) return out;
  // With one plan point per route metre, 1001 points along a 1000 m track give 1000 / 1000 = 1.0.
  out.rapporto =
      out.lunghezza_reale > 0 ? static_cast<double>(piano.size() - 1) / out.lunghezza_reale : 0;
  std::vector<double> d(piano.size());
  std::size_t s = 0;  // the segment nearest the last point
  double somma = 0;
  for (std::size_t j = 0; j < piano.size(); ++j) {
    // The window is clipped to 0 and to the last segment index (size − 2), so each point tests at
    // most 801 segments.
    const std::size_t a = s > finestra ? s - finestra : 0;
    const std::size_t b = std::min(traccia.size() - 2, s + finestra);
    double migliore = INFINITY;
    for (std::size_t k = a; k <= b; ++k) {
      const double x = al_segmento(piano[j], traccia[k], traccia[k + 1]);
      if (x < migliore) migliore = x, s = k;
    }
    d[j] = migliore;
    somma += migliore * migliore;
    const auto km = static_cast<std::int32_t>(j / 1000);
    if (out.per_km.empty() || out.per_km.back().km != km) out.per_km.push_back({km, 0, 0});
    out.per_km.back().rms += migliore * migliore;
    out.per_km.back().max = std::max(out.per_km.back().max, migliore);
    if (migliore > out.max) out.max = migliore, out.metro_max = static_cast<std::int32_t>(j);
  }
  for (scarto_km& k : out.per_km) {
    // The last kilometre may hold fewer points: 2500 points leave 500 for km 2, and its rms
    // divides by 500.
    const std::size_t n =
        std::min<std::size_t>(1000, piano.size() - static_cast<std::size_t>(k.km) * 1000);
    k.rms = std::sqrt(k.rms / static_cast<double>(n));
  }
  out.rms = std::sqrt(somma / static_cast<double>(d.size()));
  // For 101 points the index is 100 · 95 / 100 = 95; nth_element reorders d, which is not used in
  // order afterwards.
  auto q = d.begin() + static_cast<std::ptrdiff_t>((d.size() - 1) * 95 / 100);
  std::nth_element(d.begin(), q, d.end());
  out.p95 = *q;
  return out;
}

}  // namespace geo
