// W12 and W13: the timetable. The build stores a station's time as seconds
// after midnight, (h × 60 + m) × 60 + s, whatever the hours, minutes and
// seconds are, and the clock row's three numbers as written: 7:75 becomes
// 8:15 at a station, 31:52 a time past the day's end, and nothing says so. And it keeps the
// stations in row order whatever their times: a stop earlier than the stop before it is built as
// written.
//
// A run past midnight writes its times on from 0:00:00 (23:50, then 0:10):
// a stop more than 12 hours earlier than the stop before it is taken as the
// next day, and is not reported.
#include <optional>

#include "checks/avvisi_interno.hpp"

namespace checks::avvisi {
namespace {

constexpr std::int64_t giorno = 24 * 3600;

// Minutes and seconds with two digits at least: "05", "75".
std::string due(std::int64_t v) { return (v >= 0 && v < 10 ? "0" : "") + std::to_string(v); }

// The items of hours, minutes and seconds in a row of each kind.
constexpr std::size_t ore_stazione = item_ore, ore_orologio = 0;

// W12 for one row: hours outside 0 to 23, minutes or seconds outside 0 to
// 59. True when the row's time is as meant.
bool orario_valido(const lettura& l, const riga_letta& r, std::size_t k0,
                   std::vector<model::diagnostica>& out) {
  const std::int64_t h = r.item[k0].valore, m = r.item[k0 + 1].valore, s = r.item[k0 + 2].valore;
  std::size_t k = k0;
  std::string cosa;
  if (orario_regolare(h, m, s)) return true;
  if (h < 0 || h > 23) {
    cosa = "hours " + std::to_string(h) + " are outside 0 to 23";
  } else if (m < 0 || m > 59) {
    k = k0 + 1;
    cosa = "minutes " + std::to_string(m) + " are outside 0 to 59";
  } else if (s < 0 || s > 59) {
    k = k0 + 2;
    cosa = "seconds " + std::to_string(s) + " are outside 0 to 59";
  }
  const bool stazione = r.g == genere::stazione;
  auto d =
      avviso(model::w_ora_fuori, l, riga_da(l, l.esaminati[r.esame].dove.inizio), r.item[k].dove,
             std::string(stazione ? "the time of this station: its " : "the clock: its ") + cosa);
  if (stazione) {
    const std::int64_t t = (h * 60 + m) * 60 + s;
    const std::string scritto = std::to_string(h) + ":" + due(m) + ":" + due(s);
    if (t >= giorno) {
      nota(d, "the build stores " + scritto + " as " + std::to_string(t) +
                  " seconds after midnight, past the day's " + std::to_string(giorno) +
                  ": a clock reads " + orario(t % giorno));
    } else {
      nota(d,
           "the build stores " + scritto + " as seconds after midnight, which read " + orario(t));
    }
  } else {
    nota(d,
         "the package holds the hours, minutes and seconds as written, for the simulator's clock");
  }
  aiuto(d,
        "write hours, minutes and seconds: each hour from 0 to 23, each minute and second from 0 "
        "to 59 (a run "
        "past midnight goes on from 0:00:00)");
  out.push_back(std::move(d));
  return false;
}

}  // namespace

std::string orario(std::int64_t t) {
  const bool meno = t < 0;
  if (meno) t = -t;
  return (meno ? "-" : "") + std::to_string(t / 3600) + ":" + due(t / 60 % 60) + ":" + due(t % 60);
}

std::string nome_stazione(const lettura& l, const riga_letta& r) {
  const model::intervallo n = spoglia(l.byte, r.item[item_nome].dove);
  return cita(l.byte.substr(n.inizio, n.fine - n.inizio));
}

void avvisi_orari(const lettura& l, const model::stato_build& s,
                  std::vector<model::diagnostica>& out) {
  (void)s;  // the times are the rows' own: the build changes nothing in them
  struct fermata {
    riga_letta r;
    std::int64_t t;  // seconds, counted from the first stop's day
  };
  std::optional<fermata> prima;
  std::int64_t giorni = 0;  // midnights passed
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    // Only the clock and the stations have times.
    const genere g = genere_di(l, ri);
    if ((g != genere::orologio && g != genere::stazione) || !come_scritta(l, ri)) continue;
    const riga_letta r = l.righe[ri];
    if (r.g == genere::orologio) {
      orario_valido(l, r, ore_orologio, out);
      continue;
    }
    if (r.g != genere::stazione || !orario_valido(l, r, ore_stazione, out)) continue;
    // Stations passed without stopping carry 0:00:00 and no stop value.
    const std::int64_t fermo = r.item[item_fermo].valore;
    const std::int64_t t = (r.item[item_ore].valore * 60 + r.item[item_ore + 1].valore) * 60 +
                           r.item[item_ore + 2].valore;
    if (fermo == 0 || t == 0) continue;
    std::int64_t adesso = t + giorni * giorno;
    if (prima && prima->t - adesso > giorno / 2) {
      ++giorni;
      adesso += giorno;
    }
    if (prima && adesso < prima->t) {
      const riga_letta& q = prima->r;
      const auto nome = [&](const riga_letta& x) { return nome_stazione(l, x); };
      auto d =
          avviso(model::w_fermate_fuori_ordine, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
                 r.item[13].dove,
                 "stop " + nome(r) + " at " + orario(t) + " is earlier than the stop before it, " +
                     nome(q) + " at " + orario(prima->t % giorno));
      nota(d, "the stop before is on line " + std::to_string(linea_num(l, q.item[13].dove.inizio)),
           &l, q.item[13].dove);
      nota(d,
           "stations passed without stopping (0:00:00) are left out; a time more than 12 hours "
           "earlier "
           "than the stop before is taken as the next day (a run past midnight: 23:50, then 0:10)");
      aiuto(d,
            "the times are the departures from the stops and the arrival at the last one: check "
            "both rows' hours "
            "and minutes, and the order of the rows");
      out.push_back(std::move(d));
      continue;  // the stop before stays the one to compare with
    }
    prima = fermata{r, adesso};
  }
}

}  // namespace checks::avvisi
