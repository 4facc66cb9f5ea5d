#include "tool/esporta_pacchetto.hpp"

#ifdef SB_GEODATI
#include <algorithm>

#include "model/lettura_binari.hpp"
#include "model/valori_cella.hpp"
#include "tool/decodifica.hpp"
#include "tool/uscite.hpp"

namespace tool {
namespace {

struct pacchetto_letto {
  model::tabella_stazioni tabella;
  model::percorso celle;
  std::int64_t fine = 0;                // the route's last metre
  std::vector<geo::punto_piano> piano;  // points 0 to fine
};

// The route's length as the record file gives it, within the cells (as
// `plot` takes it).
std::int64_t fine_percorso(const pacchetto_letto& p) {
  const std::int64_t celle_metri = 50 * (p.celle.D() + 1);
  const std::int64_t l = p.tabella[model::voce_treno].valore2;
  return l > 0 && l <= celle_metri ? l : celle_metri;
}

errore_pacchetto dati(const file_binario& f, const std::string& motivo) {
  if (f.errore()) return {uscita_ingresso, f.errore()->testo()};
  return {uscita_dati, f.nome() + ": " + motivo};
}

// Every point of the plan file up to the route's end, each with a number in
// both coordinates: the route on the map has no gap.
std::optional<errore_pacchetto> leggi_piano(platform::file_system& fs, const std::string& nome,
                                            pacchetto_letto& p) {
  platform::errore_file perche;
  auto f = file_binario::apri(fs, nome, perche);
  if (!f) return errore_pacchetto{uscita_ingresso, perche.testo()};
  model::errore_formato e;
  model::indice_piano ip;
  if (!model::controlla_dimensione_piano(f->dimensione(), p.tabella[model::voce_treno].valore2,
                                         e) ||
      !model::scandisci_piano(f->flusso(), f->dimensione(), ip, e))
    return dati(*f, e.testo());
  model::lettore_piano l(f->flusso(), f->dimensione(), ip);
  std::int64_t j = 0;
  model::valore_tracciato x, y;
  while (static_cast<std::int64_t>(p.piano.size()) <= p.fine && l.prossimo(j, x, y)) {
    if (!valore_presente(x) || !valore_presente(y))
      return dati(*f, "plan point " + std::to_string(j) + " holds no number");
    p.piano.push_back({x.valore, y.valore});
  }
  if (l.errore()) return dati(*f, l.errore()->testo());
  if (static_cast<std::int64_t>(p.piano.size()) <= p.fine)
    return dati(*f, "the plan ends at point " + std::to_string(p.piano.size()) +
                        ", before the route's end at metre " + std::to_string(p.fine));
  return std::nullopt;
}

geo::segno_mappa segno(const pacchetto_letto& p, const geo::proiezione& pr, std::string nome,
                       const char* tipo, std::int64_t metro) {
  geo::segno_mappa s;
  s.nome = std::move(nome);
  s.tipo = tipo;
  s.metro = static_cast<std::int32_t>(metro);
  pr.alla_mappa(p.piano[static_cast<std::size_t>(metro)], s.dove.lat, s.dove.lon);
  return s;
}

// The stations of the run, in the record file's order, at their route metre.
void stazioni(const pacchetto_letto& p, const geo::proiezione& pr,
              std::vector<geo::segno_mappa>& segni) {
  for (int k = 1; k <= model::primo_cartello; ++k) {
    const model::voce_stazione& v = p.tabella[k];
    if (ruolo_voce(k, v) != ruolo::stazione || v.valore3 < 0 || v.valore3 > p.fine) continue;
    segni.push_back(segno(p, pr, utf8(v.testo), "station", v.valore3));
  }
}

// The signals: a signal in cell i stands at route metre 50 (i - 1), where
// its row's position, rounded to the cell, puts it.
void segnali(const pacchetto_letto& p, const geo::proiezione& pr,
             std::vector<geo::segno_mappa>& segni) {
  const auto& cc = p.celle.celle();
  for (std::size_t i = 1; i < cc.size(); ++i) {
    const std::int64_t metro = 50 * (static_cast<std::int64_t>(i) - 1);
    if (cc[i].elemento != model::el_segnale || metro > p.fine) continue;
    const model::segnale g = model::spacchetta_segnale(cc[i]);
    geo::segno_mappa s = segno(p, pr, "signal", "signal", metro);
    s.proprieta = {{"sx", std::to_string(g.sx)},
                   {"dx", std::to_string(g.dx)},
                   {"rapp", std::to_string(g.rapp)}};
    segni.push_back(std::move(s));
  }
}

// The speed limit as a point where it changes, holding its run: from its
// route metre to "to_metre" (the next change or the route's end), "kmh".
void limiti(const pacchetto_letto& p, const geo::proiezione& pr,
            std::vector<geo::segno_mappa>& segni) {
  const auto& cc = p.celle.celle();
  std::size_t i = 0;
  while (i < cc.size() && 50 * static_cast<std::int64_t>(i) < p.fine) {
    std::size_t k = i + 1;
    while (k < cc.size() && 50 * static_cast<std::int64_t>(k) < p.fine &&
           cc[k].velocita == cc[i].velocita)
      ++k;
    const int v = model::kmh(cc[i]);
    geo::segno_mappa s =
        segno(p, pr, std::to_string(v) + " km/h", "speed_limit", 50 * static_cast<std::int64_t>(i));
    s.proprieta = {
        {"to_metre", std::to_string(std::min(50 * static_cast<std::int64_t>(k), p.fine))},
        {"kmh", std::to_string(v)}};
    segni.push_back(std::move(s));
    i = k;
  }
}

}  // namespace

std::optional<errore_pacchetto> leggi_pacchetto_sulla_mappa(platform::file_system& fs,
                                                            const std::string& cartella,
                                                            const build::nomi_file& n,
                                                            const geo::ancora& a,
                                                            pacchetto_sulla_mappa& esito) {
  pacchetto_letto p;
  if (auto e = leggi_record_e_celle(fs, cartella, n, p.tabella, p.celle)) return e;
  p.fine = fine_percorso(p);
  if (auto e = leggi_piano(fs, platform::unisci(cartella, n.piano), p)) return e;
  const geo::proiezione pr(a);
  esito.linea = geo::linea_sulla_mappa(p.piano, a, 10);
  stazioni(p, pr, esito.segni);
  segnali(p, pr, esito.segni);
  limiti(p, pr, esito.segni);
  return std::nullopt;
}

}  // namespace tool
#endif
