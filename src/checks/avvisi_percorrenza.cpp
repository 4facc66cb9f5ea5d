// W20: a timetable that cannot be kept. For each stop after the first (the
// stations with a stop value and a time, in row order, as W13 takes them),
// the time from the stop before is set against the least time the train
// needs between the two stop cells: every cell between them run at its
// compiled speed limit, or at a slowdown's speed within a slowdown, with no
// time to speed up, brake or stand. That never overestimates what the run
// needs (a cell with speed limit 0 counts nothing, the two stop cells
// themselves nothing), so a shorter time cannot be kept by any driver.
#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "checks/avvisi_interno.hpp"
#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"

namespace checks::avvisi {
namespace {

constexpr std::int64_t giorno = 24 * 3600;
// Seconds the sums of cell times may be off by, well below a second.
constexpr long double margine = 1e-6L;

// Seconds to run one cell of 50 m at v km/h: 50 / (v / 3.6).
long double secondi_cella(std::int64_t v) {
  return v > 0 ? 180.0L / static_cast<long double>(v) : 0.0L;
}

// The least time to run the cells before each cell: entry i is the time over
// cells 0 to i − 1, each at its speed limit or, strictly inside a slowdown
// the build placed, at the slowdown's speed where it is lower.
std::vector<long double> tempi_minimi(const lettura& l, const model::stato_build& s) {
  const std::int64_t D = s.celle.D();
  // Where each slowdown's inside begins and ends: +speed at the first cell
  // inside, −speed at its end cell; the speeds in force kept counted.
  std::vector<std::pair<std::int64_t, std::int64_t>> eventi;
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    if (genere_di(l, ri) != genere::rallentamento || !come_scritta(l, ri) || l.errata(ri)) continue;
    const valori_riga v = valori_di(l, ri);
    const std::int64_t inizio = model::R(static_cast<double>(v[0]) / 50.0 + 1.0);
    const std::int64_t fine =
        model::R((static_cast<double>(v[0]) + static_cast<double>(v[2])) / 50.0 + 1.0);
    if (v[1] <= 0 || fine <= inizio + 1 ||
        s.celle.elemento(inizio) != model::el_inizio_rallentamento)
      continue;
    eventi.push_back({inizio + 1, v[1]});
    eventi.push_back({fine, -v[1]});
  }
  std::sort(eventi.begin(), eventi.end());
  std::map<std::int64_t, std::size_t> in_vigore;
  std::vector<long double> somma(static_cast<std::size_t>(D) + 2, 0.0L);
  std::size_t e = 0;
  for (std::int64_t i = 0; i <= D; ++i) {
    for (; e < eventi.size() && eventi[e].first <= i; ++e) {
      const std::int64_t v = eventi[e].second;
      if (v > 0) {
        ++in_vigore[v];
      } else if (auto it = in_vigore.find(-v); it != in_vigore.end() && --it->second == 0) {
        in_vigore.erase(it);
      }
    }
    std::int64_t v = model::kmh(*s.celle.at(i));
    if (v > 0 && !in_vigore.empty()) v = std::min(v, in_vigore.begin()->first);
    somma[static_cast<std::size_t>(i) + 1] = somma[static_cast<std::size_t>(i)] + secondi_cella(v);
  }
  return somma;
}

// A stop of the train run as the timetable bound sets them side by side.
struct fermata {
  std::size_t riga;
  std::int64_t t;      // seconds, counted from the first stop's day
  std::int64_t cella;  // its stop cell
};

// W20 at the stop of row `ri` (time `t`, `previsto` seconds
// after the stop before, `q`), which needs at least `minimo` seconds.
model::diagnostica orario_stretto(const lettura& l, std::size_t ri, const valori_riga& v,
                                  std::int64_t t, std::int64_t previsto, const fermata& q,
                                  std::int64_t cella, long double minimo) {
  const auto almeno = static_cast<std::int64_t>(std::ceil(minimo - margine));
  const riga_letta r = l.righe[ri], rq = l.righe[q.riga];
  auto d =
      avviso(model::w_orario_stretto, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
             r.item[item_ore].dove,
             "stop " + nome_stazione(l, r) + " at " + orario(t) + " leaves " + orario(previsto) +
                 " from " + nome_stazione(l, rq) + " at " + orario(q.t % giorno) +
                 ", but the train needs at least " + orario(almeno) + " between them");
  d.posizione = v[0];
  nota(d,
       "the stop before is on line " + std::to_string(linea_num(l, rq.item[item_ore].dove.inizio)),
       &l, rq.item[item_ore].dove);
  nota(d, "the least running time: the " + std::to_string((cella - q.cella - 1) * 50) +
              " m between the two stop cells, each cell at its speed limit (at a slowdown's "
              "speed within one), with "
              "no time to speed up, brake or stand");
  aiuto(d, "give the stop a time at least " + orario(almeno) +
               " after the stop before, or check the stations' "
               "positions and the speed limits");
  return d;
}

}  // namespace

void avvisi_percorrenza(const lettura& l, const model::stato_build& s,
                        std::vector<model::diagnostica>& out) {
  if (!s.celle.esiste()) return;
  std::optional<fermata> prima;
  std::vector<long double> somma;
  std::int64_t giorni = 0;
  const std::int64_t D = s.celle.D();
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    if (genere_di(l, ri) != genere::stazione || !come_scritta(l, ri) || l.errata(ri)) continue;
    const valori_riga v = valori_di(l, ri);
    const std::int64_t h = v[item_ore], m = v[item_ore + 1], sec = v[item_ore + 2];
    if (!orario_regolare(h, m, sec)) continue;
    const std::int64_t t = (h * 60 + m) * 60 + sec;
    if (v[item_fermo] == 0 || t == 0) continue;
    std::int64_t adesso = t + giorni * giorno;
    if (prima && prima->t - adesso > giorno / 2) {
      ++giorni;
      adesso += giorno;
    }
    if (prima && adesso < prima->t) continue;  // out of order: W13 tells
    const std::int64_t cella = area_stazione(v[0], v[1], v[2], v[5]).a / 50 - 1;
    const fermata questa{ri, adesso, cella};
    if (!prima) {
      prima = questa;
      continue;
    }
    const fermata q = *prima;
    prima = questa;
    if (q.cella < 0 || cella > D || cella <= q.cella + 1) continue;
    if (somma.empty()) somma = tempi_minimi(l, s);
    const long double minimo =
        somma[static_cast<std::size_t>(cella)] - somma[static_cast<std::size_t>(q.cella) + 1];
    const std::int64_t previsto = adesso - q.t;
    if (static_cast<long double>(previsto) >= minimo - margine) continue;
    out.push_back(orario_stretto(l, ri, v, t, previsto, q, cella, minimo));
  }
}

}  // namespace checks::avvisi
