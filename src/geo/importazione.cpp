/*
 * Turns a checked track into line and train texts. importa runs in a fixed order:
 * controlla_traccia must pass before prepara_linea, which reads the first point, and the length
 * limits are checked next. The fitted plan, gradients, placed stations and kilometre start then
 * fill dati_testi, from which both texts are written. Problems that do not stop the import go into
 * avvisi. Last, the written line is compiled again and its plan is measured against the track.
 */
#include "geo/importazione.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "geo/profilo.hpp"
#include "model/codepage.hpp"

namespace geo {
namespace {

// Stations farther than this from the track are not on the line.
constexpr double distanza_stazione = 300;
// Two station rows 400 m long keep their spacing from this distance on.
constexpr std::int32_t spazio_stazioni = 750;
// The most stations a run keeps; later ones in route order are dropped.
constexpr std::size_t stazioni_massime = 79;
// The longest route the line description takes, less the margin a plan's
// last metres may need.
constexpr double lunghezza_massima = 990000;

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

std::vector<stazione_posta> posa_stazioni(const traccia& t, const linea_reale& l,
                                          const piano_adattato& p,
                                          std::vector<std::string>& avvisi) {
  std::vector<stazione_posta> tutte;
  const proiezione pr(l.a);
  // The route metre where the plan first reaches each sample's place.
  std::vector<double> massimo(p.campione.size());
  double m = 0;
  // A running maximum, so the sequence never decreases and lower_bound can search it.
  for (std::size_t j = 0; j < p.campione.size(); ++j) massimo[j] = m = std::max(m, p.campione[j]);
  for (const stazione_traccia& s : t.stazioni) {
    const punto_piano q = pr.al_piano(s.lat, s.lon);
    // Fractional sample index of the nearest point on the sampled line: u = 12.4 lies 0.4 of the
    // way from sample 12 to sample 13, and the distance is measured there.
    const double u = campione_vicino(l, q);
    const auto i = static_cast<std::size_t>(u);
    const punto_piano a = l.p[i], b = l.p[std::min(i + 1, l.p.size() - 1)];
    const double f = u - static_cast<double>(i);
    const double d = std::hypot(a.x + f * (b.x - a.x) - q.x, a.y + f * (b.y - a.y) - q.y);
    if (d > distanza_stazione) {
      avvisi.push_back("station \"" + s.nome + "\" lies " + fmt("%.0f", d) +
                       " m from the track: left out");
      continue;
    }
    const auto j = static_cast<std::int32_t>(std::lower_bound(massimo.begin(), massimo.end(), u) -
                                             massimo.begin());
    // Takes the first route metre whose sample reaches u, rounds it to 50 m and keeps it within
    // the plan. Metre 1234 becomes 1250, and with a 10020 m plan no station goes past 10000.
    const std::int32_t pos = std::clamp<std::int32_t>(
        50 * static_cast<std::int32_t>(std::lround(j / 50.0)), 0, p.lunghezza / 50 * 50);
    tutte.push_back({s.nome, pos, d});
  }
  // Stable, so stations at the same metre keep their order from the file.
  std::stable_sort(
      tutte.begin(), tutte.end(),
      [](const stazione_posta& x, const stazione_posta& y) { return x.posizione < y.posizione; });
  std::vector<stazione_posta> poste;
  for (const stazione_posta& s : tutte) {
    // Spacing is measured from the last kept station: with stations at 1000, 1500 and 1800 m, 1500
    // is left out and 1800 is kept.
    if (!poste.empty() && s.posizione - poste.back().posizione < spazio_stazioni) {
      avvisi.push_back("station \"" + s.nome + "\" at route metre " + std::to_string(s.posizione) +
                       " lies within " + std::to_string(spazio_stazioni) + " m of \"" +
                       poste.back().nome + "\": left out");
      continue;
    }
    if (poste.size() == stazioni_massime) {
      avvisi.push_back("station \"" + s.nome + "\": a run holds at most 79 stations: left out");
      continue;
    }
    poste.push_back(s);
  }
  return poste;
}

}  // namespace

std::vector<punto_piano> traccia_al_piano(const traccia& t, const ancora& a) {
  const proiezione pr(a);
  std::vector<punto_piano> out;
  out.reserve(t.punti.size());
  for (const punto_traccia& p : t.punti) out.push_back(pr.al_piano(p.lat, p.lon));
  return out;
}

esito_importazione importa(const traccia& t, const std::string& nome,
                           const richiesta_importazione& r) {
  esito_importazione e;
  if (auto x = controlla_traccia(t, nome)) {
    e.errore = x;
    return e;
  }
  e.linea = prepara_linea(t);
  // Bounds on the prepared track's length, taken from the metres along its samples.
  if (e.linea.ascissa.back() > lunghezza_massima) {
    e.errore =
        errore_traccia{65, nome + ": the track is " + fmt("%.1f", e.linea.ascissa.back() / 1000) +
                               " km long: a line description holds at most 990 km"};
    return e;
  }
  if (e.linea.ascissa.back() < 500) {
    e.errore = errore_traccia{65, nome + ": the track is " + fmt("%.0f", e.linea.ascissa.back()) +
                                      " m long: a line needs at least 500 m"};
    return e;
  }
  e.piano = adatta_piano(e.linea);
  e.dati.lunghezza = e.piano.lunghezza;
  e.dati.curve = e.piano.curve;
  e.dati.pendenze = pendenze(e.linea, e.piano);
  e.dati.stazioni = posa_stazioni(t, e.linea, e.piano, e.avvisi);
  // Rounded to 50 m: 12.34 km gives lround(246.8) = 247, times 50, so 12350 m.
  e.dati.km_inizio = static_cast<std::int32_t>(std::lround(r.km_inizio * 20)) * 50;
  e.dati.descrizione = r.descrizione;
  for (const stazione_posta& s : e.dati.stazioni) {
    bool cambiato = false;
    // A name that Windows-1252 cannot hold as given is reported with how it will read.
    const std::string scritto = nome_cp1252(s.nome, cambiato);
    if (cambiato)
      e.avvisi.push_back("station \"" + s.nome + "\" is written \"" +
                         model::cp1252_a_utf8(scritto) + "\"");
  }
  if (e.linea.quota.empty()) e.avvisi.push_back("the track has no elevation: the line is flat");
  for (const tratto_stretto& s : e.piano.stretti) {
    e.avvisi.push_back("route metres " + std::to_string(s.da) + " to " + std::to_string(s.a) +
                       ": the real track bends with radius " + fmt("%.0f", s.raggio) +
                       " m, tighter than the plan's 333 m");
  }
  e.testo_linea = testo_linea(e.dati);
  e.testo_treno = testo_treno(e.dati);
  auto compilato = piano_compilato(e.testo_linea, e.codice_compilazione);
  // When compilation gives no plan, misura keeps its default.
  if (compilato) e.misura = misura_scarto(*compilato, traccia_al_piano(t, e.linea.a));
  return e;
}

}  // namespace geo
