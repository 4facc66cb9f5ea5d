// W11: rows that place something past the route's end. The cells run 7000 m
// beyond the route length, and the build accepts every row whose position
// passes its check against the last cell (code 15 beyond that); a row between
// the two is built without a word, and a mistyped terminus ships. Each such
// row is named with the route length.
#include <algorithm>
#include <optional>

#include "checks/avvisi_interno.hpp"
#include "model/stazioni.hpp"

namespace checks::avvisi {
namespace {

std::string metri(std::int64_t m) { return std::to_string(m) + " m"; }

// What a row places: from where to where (the same for a point item), and
// what to call it.
struct estensione {
  std::int64_t da = 0, a = 0;
  std::string_view cosa;    // a literal
  bool attraversa = false;  // past the end only when it begins before it
};

// A station's area as the build works it out from its type and length.
estensione area_di_stazione(std::int64_t p, std::int64_t tipo, std::int64_t l,
                            std::int64_t estesa) {
  const area a = area_stazione(p, tipo, l, estesa);
  return {a.da, a.a, "station"};
}

std::optional<estensione> estensione_di(const valori_riga& r) {
  auto v = [&](std::size_t k) { return r[k]; };
  const std::int64_t p = v(0);
  switch (r.g) {
    case genere::pendenza:
      return estensione{p, p, "gradient"};
    // Curves and sections wholly past the end are the line's run-out (the
    // embedded line has both); one that crosses the end is a slip in one of
    // its numbers.
    case genere::curva:
      return estensione{p, p + v(1), "curve", true};
    case genere::montagna:
      return estensione{p, v(1), "mountain section", true};
    case genere::indicatori:
      return estensione{p, p, "speed indicator board"};
    case genere::cartello:
      return estensione{p, p, "indicator sign"};
    case genere::velocita:
      return estensione{p, p, "speed limit"};
    case genere::aderenza:
      return estensione{p, p, "adhesion value"};
    case genere::segnale:
      return estensione{p, p, "signal"};
    case genere::rallentamento:
      return estensione{p, p + v(2), "slowdown"};
    case genere::abbattimento:
      return estensione{p, p, "code reduction"};
    case genere::stazione:
      return area_di_stazione(p, v(1), v(2), v(5));
    default:
      return std::nullopt;
  }
}

// The items a row's extent needs (estensione_di reads them).
std::size_t item_necessari(genere g) {
  return g == genere::stazione                         ? 6
         : g == genere::rallentamento                  ? 3
         : g == genere::curva || g == genere::montagna ? 2
                                                       : 1;
}

// W21: a train run most of whose placed rows lie past the route's end was
// written for another line. Told once, at its first row past the end; the
// rows' own diagnostics follow from it (collega_cause).
void treno_fuori_linea(const lettura& l, std::int64_t lunghezza,
                       std::vector<model::diagnostica>& out) {
  std::size_t poste = 0, fuori = 0;
  std::optional<std::size_t> prima;
  std::int64_t massima = 0;
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    const valori_riga v = valori_di(l, ri);
    if (v.n < item_necessari(v.g)) continue;
    const auto e = estensione_di(v);
    if (!e) continue;
    ++poste;
    if (std::max(e->da, e->a) <= lunghezza) continue;
    ++fuori;
    massima = std::max(massima, v[0]);
    if (!prima) prima = ri;
  }
  if (fuori < 3 || 2 * fuori <= poste) return;
  const riga_letta r = l.righe[*prima];
  auto d = avviso(
      model::w_treno_fuori_linea, l, riga_da(l, l.esaminati[r.esame].dove.inizio), r.item[0].dove,
      "this train run does not fit this line description: " + std::to_string(fuori) + " of its " +
          std::to_string(poste) + " placed rows lie past the route's end at " + metri(lunghezza));
  nota(d, "the line description's route is " + metri(lunghezza) +
              " long; the train run's rows reach " + metri(massima));
  aiuto(d, "check that the line description is this train run's own, or its route length");
  out.push_back(std::move(d));
}

}  // namespace

void avvisi_fine(const lettura& l, const model::stato_build& s,
                 std::vector<model::diagnostica>& out) {
  if (!s.celle.esiste()) return;
  const std::int64_t lunghezza = s.tabella[model::voce_treno].valore2;
  const std::int64_t D = s.celle.D();
  const std::int64_t ultimo_metro = 50 * D + 49;
  if (l.testo == model::testo_sorgente::treno) treno_fuori_linea(l, lunghezza, out);
  for (std::size_t ri = 0; ri < l.righe.size(); ++ri) {
    if (!come_scritta(l, ri)) continue;
    const valori_riga v = valori_di(l, ri);
    const auto e = estensione_di(v);
    if (!e) continue;
    const std::int64_t fine = std::max(e->da, e->a);
    if (fine <= lunghezza || fine > ultimo_metro) continue;
    if (e->attraversa && e->da >= lunghezza) continue;
    // Beyond the position check the build stops with code 15, and an
    // extent beyond the cells is refused or cut off with a word of its own.
    const double margine = v.g == genere::stazione ? 800.0 : 100.0;
    if ((static_cast<double>(v[0]) + margine) / 50.0 > static_cast<double>(D)) continue;
    const riga_letta r = l.righe[ri];
    std::string m;
    if (e->da == e->a) {
      m = std::string(e->cosa) + " at " + metri(e->da) + " is";
    } else if (r.g == genere::stazione) {
      m = "station at " + metri(r.item[0].valore) + ": its area reaches " + metri(fine) +
          ", which is";
    } else {
      m = std::string(e->cosa) + " from " + metri(e->da) + " to " + metri(e->a) + ": it ends at " +
          metri(fine) + ", which is";
    }
    auto d = avviso(model::w_oltre_la_fine, l, riga_da(l, l.esaminati[r.esame].dove.inizio),
                    r.item[0].dove,
                    m + " past the route's end at " + metri(lunghezza) +
                        ": the build places it in the cells beyond the end");
    d.posizione = r.item[0].valore;
    nota(d, "the route is " + metri(lunghezza) + " long; its cells run on to " +
                metri(ultimo_metro + 1) + ", and only a row beyond them is refused (code 15)");
    aiuto(d, "move the row within the route, or lengthen the route ('lunghezza percorso')");
    out.push_back(std::move(d));
  }
}

}  // namespace checks::avvisi
