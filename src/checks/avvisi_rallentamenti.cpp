// W18: a slowdown whose end does not lie past its start. The build puts the
// end in cell (x + l) / 50 + 1 and the start in cell x / 50 + 1: a length of
// 0 (or below 25 m) writes both into one cell, which keeps the start alone,
// and a negative one writes the end before the start. Either way the package
// holds a start with no end after it, and the pass over the cells looks on
// for one, placing code reductions inside a slow slowdown all the way.
#include <algorithm>

#include "checks/avvisi_interno.hpp"
#include "model/arrotonda.hpp"

namespace checks::avvisi {
namespace {

// The speed below which the pass places code reductions inside a slowdown.
constexpr std::int64_t lenta = 110;

}  // namespace

void avvisi_rallentamenti(const lettura& l, const model::stato_build& s,
                          std::vector<model::diagnostica>& out) {
  if (!s.celle.esiste()) return;
  // The cells holding a slowdown's end, in order: found at the first slowdown
  // that needs them, so that where each search stops is a binary search.
  std::vector<std::int64_t> fini;
  bool cercate = false;
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    if (genere_di(l, ri) != genere::rallentamento || !come_scritta(l, ri) || l.errata(ri)) continue;
    const valori_riga v = valori_di(l, ri);
    const std::int64_t x = v[0], velocita = v[1], lunghezza = v[2];
    const std::int64_t inizio = model::R(static_cast<double>(x) / 50.0 + 1.0);
    const std::int64_t fine =
        model::R((static_cast<double>(x) + static_cast<double>(lunghezza)) / 50.0 + 1.0);
    if (fine > inizio) continue;
    // Only a slowdown the build placed: its start cell holds it.
    if (s.celle.elemento(inizio) != model::el_inizio_rallentamento) continue;
    if (!cercate) {
      for (std::int64_t i = 0; i <= s.celle.D(); ++i) {
        if (s.celle.elemento(i) == model::el_fine_rallentamento) fini.push_back(i);
      }
      cercate = true;
    }
    const auto dopo = std::upper_bound(fini.begin(), fini.end(), inizio);
    const riga_letta r = l.righe[ri];
    std::string m =
        "slowdown at " + std::to_string(x) + " m has length " + std::to_string(lunghezza) + ": ";
    m += fine == inizio ? "its end falls in its start cell (cell " + std::to_string(inizio) + ")"
                        : "its end cell " + std::to_string(fine) + " lies before its start cell " +
                              std::to_string(inizio);
    auto d = avviso(model::w_rallentamento_senza_fine, l,
                    riga_da(l, l.esaminati[r.esame].dove.inizio), r.item[2].dove, std::move(m));
    d.posizione = x;
    std::string dove = dopo == fini.end()
                           ? "the end of the cells (cell " + std::to_string(s.celle.D()) + ")"
                           : "cell " + std::to_string(*dopo) + ", a later slowdown's end";
    nota(d,
         "the package holds a slowdown start with no end after it: the pass over the cells looks "
         "on for its end up to " +
             dove +
             (velocita < lenta ? ", placing a code reduction of 180 every 400 m on the way"
                               : std::string()));
    aiuto(d, "give the slowdown's length in metres, more than 25 (800 for 0.8 km)");
    out.push_back(std::move(d));
  }
}

}  // namespace checks::avvisi
