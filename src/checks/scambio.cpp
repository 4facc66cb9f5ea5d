#include "checks/scambio.hpp"

#include <cstdint>
#include <vector>

#include "checks/avvisi_interno.hpp"

namespace checks {
namespace {

using avvisi::genere;
using avvisi::sezione;

// The rows of a text by the text they belong to: how many lines begin with
// a keyword of the line description, how many with one of the train run, and
// the first of each. The count stops once the rows of the text it is given
// as (`di_linea`: the line description) lead by more than the lines left:
// the texts are then not swapped whatever those lines hold, and the counts
// are not shown.
struct conta_righe {
  int di_linea = 0, di_treno = 0;
  std::string_view esempio_linea, esempio_treno;
};

// Whose keyword an item holds: the line description's (tested first), the
// train run's, or neither.
enum class di_chi : std::uint8_t { nessuno, linea, treno };

// The answers for the items tested last are kept by the reading's own
// memory of keyword tests: a text's rows begin with a handful of keywords,
// each written the same way thousands of times, and an item is then tested
// once for each section. An item too long to be anybody's keyword counts
// for neither text.
di_chi di_chi_e(std::string_view item, reader::memoria_generi& memoria) {
  if (item.size() > avvisi::item_da_indovinare) return di_chi::nessuno;
  auto di = [&](sezione s) {
    const std::vector<genere>& g = avvisi::generi_di(s);
    const auto da = static_cast<std::size_t>(g.front()), a = static_cast<std::size_t>(g.back()) + 1;
    return memoria.primo(item, s, da, a) < a;
  };
  if (di(sezione::generale) || di(sezione::corpo)) return di_chi::linea;
  if (di(sezione::treno)) return di_chi::treno;
  return di_chi::nessuno;
}

conta_righe conta(std::string_view t, const avvisi::linee_testo& linee, bool di_linea) {
  conta_righe c;
  reader::memoria_generi memoria;
  for (std::size_t ln = 0; ln < linee.numero(); ++ln) {
    const int vantaggio = di_linea ? c.di_linea - c.di_treno : c.di_treno - c.di_linea;
    if (vantaggio > 0 && static_cast<std::size_t>(vantaggio) > linee.numero() - ln) break;
    // A row has a comma after its keyword (searched for only up to the line's end).
    const std::size_t a = linee.inizio[ln], k = t.substr(a, linee.fine[ln] - a).find(',');
    if (k == std::string_view::npos) continue;
    const std::size_t z = a + k;
    const model::intervallo i = avvisi::spoglia(t, {a, z});
    const std::string_view item = t.substr(i.inizio, i.fine - i.inizio);
    const di_chi chi = di_chi_e(item, memoria);
    if (chi == di_chi::linea) {
      if (c.di_linea++ == 0) c.esempio_linea = item;
    } else if (chi == di_chi::treno) {
      if (c.di_treno++ == 0) c.esempio_treno = item;
    }
  }
  return c;
}

// Lines of the line description that hold one of its keywords for sure, as
// its reading recorded them: each item that began a row of the line
// description standing first on its line, its comma after it and no tab at
// its ends. Blanks aside it is then the very item counted for its line.
// The count stops at `basta`: more tell nothing more.
std::size_t righe_lette_di_linea(std::string_view t, const model::lettura_registrata& r,
                                 std::size_t basta) {
  std::size_t n = 0;
  for (const model::esame_registrato& e : r.esaminati) {
    if (n >= basta) break;
    // (The section it was read in is its rows' kinds' own.)
    if (e.righe == 0 || e.lunghezza == 0 || static_cast<sezione>(e.sezione) == sezione::treno)
      continue;
    const std::size_t a = e.inizio, z = a + e.lunghezza;
    if (z >= t.size() || t[a] == '\t' || t[z - 1] == '\t') continue;
    std::size_t p = a, q = z;
    while (p > 0 && t[p - 1] == ' ') --p;
    while (q < t.size() && t[q] == ' ') ++q;
    if ((p == 0 || t[p - 1] == '\n' || t[p - 1] == '\r') && q < t.size() && t[q] == ',') ++n;
  }
  return n;
}

// "21 train run rows, such as 'numero vetture'".
std::string righe(int n, std::string_view di, std::string_view esempio) {
  return std::to_string(n) + " " + std::string(di) + (n == 1 ? " row" : " rows") + ", such as " +
         avvisi::cita(esempio);
}

}  // namespace

bool testi_scambiati(const testi_autore& t, esito_controllo& e) {
  // The train run is counted only when the line description looks like one.
  // It does not where at least half its lines hold its own keywords: the
  // other lines cannot outnumber them.
  const reader::linee_testo& linee = t.linee(model::testo_sorgente::linea);
  const std::size_t meta = (linee.numero() + 1) / 2;
  if (righe_lette_di_linea(t.linea.byte, e.stato.registro.lettura_linea, meta) >= meta)
    return false;
  const conta_righe l = conta(t.linea.byte, linee, true);
  if (l.di_treno <= l.di_linea) return false;
  const conta_righe r = conta(t.treno.byte, t.linee(model::testo_sorgente::treno), false);
  if (r.di_linea <= r.di_treno) return false;
  model::diagnostica d;
  d.codice = model::e_testi_scambiati;
  d.grav = model::gravita::errore;
  d.testo = model::testo_sorgente::linea;
  d.messaggio =
      "the two texts look swapped: " + t.nome_linea + ", given as the line description, holds " +
      righe(l.di_treno, "train run", l.esempio_treno) + ", and " + t.nome_treno +
      ", given as the train run, holds " + righe(r.di_linea, "line description", r.esempio_linea);
  d.note.push_back(
      {false, "the build reads each as the other, and nothing else is reported", {}, {}});
  d.note.push_back({true, "give --line " + t.nome_treno + " --run " + t.nome_linea, {}, {}});
  e.diagnostiche = {std::move(d)};
  e.errori = 1;
  e.avvisi = 0;
  return true;
}

}  // namespace checks
