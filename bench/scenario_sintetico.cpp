#include "scenario_sintetico.hpp"

#include <algorithm>
#include <vector>

namespace banco {
namespace {

std::string riga(std::initializer_list<std::string> item) {
  std::string r;
  for (const auto& i : item) r += (r.empty() ? "" : ", ") + i;
  return r;
}

std::string n(std::int64_t v) { return std::to_string(v); }

// The rows as a file: each ends with CR LF.
std::string come_file(const std::vector<std::string>& righe) {
  std::string t;
  for (const auto& r : righe) t += r + "\r\n";
  return t;
}

// The line description: the general section, then per stretch its curves,
// gradients, mountain sections, speed indicator boards and, on some, a sign.
std::string testo_linea(std::int32_t lunghezza, const std::vector<std::int64_t>& usati,
                        scenario_sintetico& s) {
  const std::size_t ogni_cartello = std::max<std::size_t>(1, (usati.size() + 14) / 15);
  std::vector<std::string> l = {"[generale]",
                                riga({"lunghezza percorso", n(lunghezza)}),
                                "progressiva chilometrica uno, 0, 100000, 0",
                                "sfondo uno, 1",
                                "sfondo due, 2",
                                "sfondo tre, 3",
                                riga({"ripetizione segnali 4 codici", "0", n(lunghezza)}),
                                "[curve]"};
  for (std::int64_t k : usati) {
    const std::int64_t b = 2000 * k;
    l.push_back(riga({"curvad4", n(b + 200), "300"}));
    l.push_back(riga({k % 3 == 0 ? "curvas3" : "curvas4", n(b + 1200), "300"}));
    s.righe += 2;
  }
  l.push_back("[pendenze]");
  for (std::int64_t k : usati) {
    for (int j = 0; j < 8; ++j)
      l.push_back(riga({"pendenza", n(2000 * k + 250 * j), n((k + j) % 21 - 10)}));
    s.righe += 8;
  }
  l.push_back("[linea]");
  std::size_t contati = 0;
  for (std::int64_t k : usati) {
    const std::int64_t b = 2000 * k;
    l.push_back(riga({"montagna", n(b + 100), n(b + 500), "12"}));
    l.push_back(riga({"montagna", n(b + 1100), n(b + 1500), "2"}));
    l.push_back(
        riga({"indicatori_vmax", n(b + 100), "80", "60", "50", "1", "80", "60", "50", "1"}));
    l.push_back(
        riga({"indicatori_vmax", n(b + 1200), "70", "50", "40", "2", "70", "50", "40", "2"}));
    s.righe += 4;
    s.cartelli_v += 2;
    if (contati++ % ogni_cartello == 0 && s.cartelli < 15) {
      // Both lines of the sign as wide as each other.
      const std::string numero = n(k);
      l.push_back(riga({"cartello_indicatore", n(b + 1600),
                        "(Tratto)(" + numero +
                            std::string(numero.size() < 6 ? 6 - numero.size() : 0, ' ') + ")"}));
      ++s.righe;
      ++s.cartelli;
    }
  }
  l.push_back("[fine]");
  return come_file(l);
}

// The train run: the general section, then per stretch its speed limits,
// adhesion values, signals, code reductions, slowdown and, on some, a station.
std::string testo_treno(const std::vector<std::int64_t>& usati, scenario_sintetico& s) {
  const std::size_t ogni_stazione = std::max<std::size_t>(1, (usati.size() + 62) / 63);
  std::vector<std::string> t = {
      "Corsa sintetica per le misure.", "[generale]", "percentuale massa frenata, 80",
      "numero vetture, 8", "orologio, 8, 0, 0", "sabbia, 1",
      // Speed limit and adhesion from the origin: no stretch is left at 0.
      "velocita, 0, 100", "aderenza, 0, 100"};
  s.righe += 2;
  std::size_t contati = 0;
  for (std::int64_t k : usati) {
    const std::int64_t b = 2000 * k;
    t.push_back(riga({"velocita", n(b), "100"}));
    t.push_back(riga({"aderenza", n(b), "100"}));
    t.push_back(riga({"segnale", n(b), "1", "5", "6", "0", "1", "0", "0", "0", "0", "0"}));
    t.push_back(riga({"abbattimento", n(b + 250), "120"}));
    if (contati++ % ogni_stazione == 0 && s.stazioni < 63) {
      // A minute for every kilometre from 8:00 (60 km/h, well within the
      // speed limits), on past midnight from 0:00.
      const std::int64_t minuti = (b + 550) / 1000;
      t.push_back(riga({"stazione", n(b + 550), "12", "400", "0", "0", "0", "0", "0", "0", "0", "0",
                        "0", "1", n((8 + minuti / 60) % 24), n(minuti % 60), "0",
                        "STAZIONE " + n(s.stazioni + 1)}));
      ++s.stazioni;
      ++s.righe;
    }
    t.push_back(riga({"velocita", n(b + 1000), "120"}));
    t.push_back(riga({"aderenza", n(b + 1000), "90"}));
    t.push_back(riga({"segnale", n(b + 1000), "1", "5", "6", "0", "1", "0", "0", "0", "0", "0"}));
    t.push_back(riga({"abbattimento", n(b + 1350), "150"}));
    t.push_back(riga({"rallentamento", n(b + 1700), "40", "100", "1", "1", "0"}));
    s.righe += 9;
    s.segnali += 2;
    s.abbattimenti += 2;
    s.rallentamenti += 1;
  }
  t.push_back("[fine]");
  return come_file(t);
}

}  // namespace

// One stretch of 2000 m from b, in cells from B = b / 50 (relative cells):
//   1, 21   signals (their approach marks go into the cells before)
//   3, 25   speed indicator boards
//   5, 27   code reductions
//   7-10    the slowdown's warning zone, 11 its warning cell
//   14      a station's stop cell (stations: type 12, 400 m long, at b + 550)
//   33      an indicator sign
//   35, 37  the slowdown's start and end (40 km/h over 100 m)
// The validation pass then puts code reductions into cell 0 (after the
// slowdown before), 39 of the stretch before (ahead of signal 1, which
// precedes the warning cell) and 30, 24, 17 (the windows ahead of the start).
scenario_sintetico genera(std::int32_t lunghezza, int passo) {
  scenario_sintetico s;
  const std::int64_t tratti = lunghezza / 2000;
  std::vector<std::int64_t> usati;
  for (std::int64_t k = 1; k + 1 <= tratti; ++k) {
    if (k % passo == 0) usati.push_back(k);
  }
  s.linea = testo_linea(lunghezza, usati, s);
  s.treno = testo_treno(usati, s);
  return s;
}

}  // namespace banco
