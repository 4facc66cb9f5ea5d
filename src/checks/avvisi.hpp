// Warnings: what the build reads differently from what the author surely
// meant. The build reads leniently and stays so; these only tell.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"
#include "reader/linee.hpp"

namespace checks {

// Appends the warnings for the two texts (Windows-1252 bytes, either may be
// empty) and for the tables the faithful build compiled from them.
void aggiungi_avvisi(std::string_view linea, std::string_view treno,
                     const model::stato_build& compilato, std::vector<model::diagnostica>& out);
// The same, with each text's lines already found.
void aggiungi_avvisi(std::string_view linea, const reader::linee_testo& linee_linea,
                     std::string_view treno, const reader::linee_testo& linee_treno,
                     const model::stato_build& compilato, std::vector<model::diagnostica>& out);

// Puts diagnostics in the order of `chiave(d)`, keeping the order of equal
// keys. Diagnostics already in order are left as they are. Otherwise their
// places are put in order by the keys, read from the diagnostics themselves
// (a place is a word: a table of keys beside them would be several times
// its size): each pass tells in text order, so the diagnostics come in a
// few runs already in order, and neighbouring runs are merged until one is
// left. The diagnostics are then moved in place, one cycle of the order at
// a time, each once (a diagnostic is large to move about, and a second
// vector of them large to hold).
template <class Chiave>
void ordina_per(std::vector<model::diagnostica>& v, Chiave chiave) {
  const auto prima = [&](std::size_t a, std::size_t b) { return chiave(v[a]) < chiave(v[b]); };
  // Where each run in order ends.
  std::vector<std::size_t> fini;
  for (std::size_t i = 1; i < v.size(); ++i) {
    if (prima(i, i - 1)) fini.push_back(i);
  }
  if (fini.empty()) return;
  fini.push_back(v.size());
  std::vector<std::size_t> posti(v.size());
  std::iota(posti.begin(), posti.end(), std::size_t{0});
  // Runs merged two by two, the first before the second where keys are
  // equal: log2 of the runs passes over the places.
  while (fini.size() > 1) {
    std::size_t inizio = 0, tenute = 0;
    for (std::size_t k = 0; k < fini.size(); k += 2) {
      if (k + 1 < fini.size()) {
        const auto a = posti.begin();
        std::inplace_merge(a + static_cast<std::ptrdiff_t>(inizio),
                           a + static_cast<std::ptrdiff_t>(fini[k]),
                           a + static_cast<std::ptrdiff_t>(fini[k + 1]), prima);
        inizio = fini[k + 1];
      } else {
        inizio = fini[k];
      }
      fini[tenute++] = inizio;
    }
    fini.resize(tenute);
  }
  // Place i takes the diagnostic at posti[i]; a place filled is marked by
  // pointing at itself.
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (posti[i] == i) continue;
    model::diagnostica d = std::move(v[i]);
    std::size_t j = i;
    while (posti[j] != i) {
      const std::size_t da = posti[j];
      v[j] = std::move(v[da]);
      posti[j] = j;
      j = da;
    }
    v[j] = std::move(d);
    posti[j] = j;
  }
}

// W17: the timetable card (Windows-1252 bytes) set against the train run's
// station rows as the check read them (`letta`, the record of the train
// run); the warnings point into the card. Where the check did not read the
// train run, it is read on its own.
void avvisi_scheda(const model::lettura_registrata& letta, std::string_view treno,
                   std::string_view scheda, std::vector<model::diagnostica>& out);
// The same, the train run read on its own.
void avvisi_scheda(std::string_view treno, std::string_view scheda,
                   std::vector<model::diagnostica>& out);

// A place the timetable card's table names (a row with its times): where the
// name stands in the card, blanks around it left out, and the name as the
// card is set against the train run (`nome_confrontato`).
struct luogo_scheda {
  model::intervallo dove;
  std::string nome;
};
std::vector<luogo_scheda> luoghi_scheda(std::string_view scheda);
// A place's name as the card and the train run are compared: runs of blanks
// as one, none at the ends, case left aside.
std::string nome_confrontato(std::string_view nome);

// A station row of a train run as the timetable card shows it: its name as
// the row writes it (blanks around it left out), its route position, its
// stop value and, for a stop, its time (the departure; the arrival at the
// last station). A row whose time the card check takes for none (0:00:00,
// or hours or minutes it cannot show) is a station passed.
struct stazione_della_corsa {
  std::string nome;  // Windows-1252 bytes
  std::int64_t posizione = 0, sosta = 0;
  bool ferma = false;
  int ore = 0, minuti = 0, secondi = 0;  // when it stops
};
// The stations of the train run (Windows-1252 bytes), in the order of its
// rows, read as the card check reads them.
std::vector<stazione_della_corsa> stazioni_della_corsa(std::string_view treno);

}  // namespace checks
