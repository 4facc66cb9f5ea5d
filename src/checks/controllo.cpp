#include "checks/controllo.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <tuple>

#include "build/build.hpp"
#include "checks/avvisi.hpp"
#include "checks/diagnostica.hpp"
#include "checks/scambio.hpp"

namespace checks {

linea_colonna posizione_in(std::string_view testo, std::size_t offset) {
  return posizione_in(testo, reader::linee_testo(testo), offset);
}

linea_colonna posizione_in(std::string_view testo, const reader::linee_testo& linee,
                           std::size_t offset) {
  const std::size_t fino = std::min(offset, testo.size());
  linea_colonna lc;
  // Between the CR and the LF of one line end: the next line's start.
  if (fino > 0 && fino < testo.size() && testo[fino - 1] == '\r' && testo[fino] == '\n') {
    lc.riga = static_cast<int>(linee.di(fino)) + 2;
    return lc;
  }
  const std::size_t ln = linee.di(fino);
  lc.riga = static_cast<int>(ln) + 1;
  lc.colonna = static_cast<int>(fino - std::min(linee.inizio[ln], fino)) + 1;
  return lc;
}

const reader::linee_testo& testi_autore::linee(model::testo_sorgente s) const {
  static const reader::linee_testo nessuna;
  if (s == model::testo_sorgente::nessuno) return nessuna;
  auto& l = s == model::testo_sorgente::linea   ? linee_linea
            : s == model::testo_sorgente::treno ? linee_treno
                                                : linee_scheda;
  if (!l) {
    l = std::make_shared<const reader::linee_testo>(
        s == model::testo_sorgente::linea   ? std::string_view(linea.byte)
        : s == model::testo_sorgente::treno ? std::string_view(treno.byte)
                                            : std::string_view(scheda));
  }
  return *l;
}

namespace {

using model::testo_sorgente;

// Codes after which nothing can be read on: the line description gives no
// cell table, or a text is not there at all.
bool senza_seguito(const model::diagnostica& d) {
  return d.codice == model::c_lunghezza_fuori || d.codice == model::c_linea_mancante ||
         d.codice == model::c_senza_generale || d.codice == model::c_senza_lunghezza;
}

bool codice_e(const model::diagnostica& d, model::codice c) { return d.codice == c; }

// The notes only the end of the compilation can give: how far the build
// reads, and the kilometre post of the position (the kilometric references
// are known once the train run is read).
// `fermo`: where the faithful build stopped before a diagnostic found past
// it ("line 8 (16)"), empty when not known.
void completa(model::diagnostica& d, const model::stato_build& s, const testi_autore& t,
              const std::string& fermo) {
  // The notes it has (their texts stay in `prima` until they are written
  // back) and those added here (their texts in `n`, `oltre` and `km`).
  model::note_diagnostica prima = std::move(d.note);
  d.note = {};
  std::vector<model::nota_diagnostica> note(prima.begin(), prima.end());
  const std::size_t aveva = note.size();
  std::string n, km, oltre;
  if (codice_e(d, model::c_senza_generale) || codice_e(d, model::c_senza_lunghezza) ||
      codice_e(d, model::c_linea_mancante)) {
    d.riga = d.item = {};
  }
  if (d.ferma_testo) {
    if (codice_e(d, model::c_posto_riservato) || codice_e(d, model::c_codice_riservato)) {
      n = "the build stops here and writes no file";
    } else if (senza_seguito(d)) {
      n = "without a cell table the build compiles nothing more and writes no file";
    } else if (codice_e(d, model::c_lettura_fallita)) {
      n = "the build reads no further rows of either text";
    } else if (d.testo == testo_sorgente::linea && codice_e(d, model::c_oltre_tabella)) {
      n = "the build reads no further rows of the line description";
      if (!d.oltre && s.registro.treno_fermato) {
        n += "; the train run is then read up to its row at " +
             std::to_string(s.registro.posizione_fermato) + " m (" + t.nome_treno + ":" +
             std::to_string(posizione_in(t.treno.byte, t.linee(testo_sorgente::treno),
                                         *s.registro.treno_fermato)
                                .riga) +
             ") and stops there";
      }
    } else if (d.testo == testo_sorgente::linea) {
      n = "the build reads no further rows of the line description and does not compile the train "
          "run";
    } else {
      n = "the build reads no further rows of the train run";
    }
    note.push_back({false, n, testo_sorgente::nessuno, {}});
  }
  if (d.oltre) {
    oltre = fermo.empty()
                ? "found past an earlier fault: the build itself stops before it"
                : "found past an earlier fault, " + fermo + ": the build itself stops there";
    note.push_back({false, oltre, testo_sorgente::nessuno, {}});
  }
  if (d.posizione) {
    if (auto k = progressiva_km(s.tabella, *d.posizione)) {
      km = "kilometre post " + *k;
      note.push_back({false, km, {}, {}});
    }
  }
  // Notes first (the row that took the cell among them), then the help lines.
  const auto nota_prima = [](const model::nota_diagnostica& x) { return !x.aiuto; };
  if (note.size() == aveva && std::is_partitioned(note.begin(), note.end(), nota_prima)) {
    d.note = std::move(prima);  // nothing added, already in order
    return;
  }
  std::stable_partition(note.begin(), note.end(), nota_prima);
  for (const model::nota_diagnostica& x : note) d.note.push_back(x);
}

int ordine(testo_sorgente t) {
  return t == testo_sorgente::linea ? 0 : t == testo_sorgente::treno ? 1 : 2;
}

}  // namespace

namespace {

// For the diagnostics found past the row where the faithful build stopped,
// that row, by the order of their text (ordine): the stop in the same text,
// else the build's first stop ("line 8 (16)", "line 3 of linea.txt (103)").
std::array<std::string, 3> dove_fermi(const std::vector<model::diagnostica>& v,
                                      const testi_autore& t) {
  const model::diagnostica* fermi[3] = {};
  const model::diagnostica* primo = nullptr;
  for (const model::diagnostica& d : v) {
    if (!d.ferma_testo || d.oltre || d.testo == testo_sorgente::nessuno) continue;
    if (!primo) primo = &d;
    if (!fermi[ordine(d.testo)]) fermi[ordine(d.testo)] = &d;
  }
  std::array<std::string, 3> out;
  for (int k = 0; k < 3; ++k) {
    const model::diagnostica* f = fermi[k] ? fermi[k] : primo;
    if (!f || model::chiave(f->codice).empty()) continue;
    const std::size_t at = f->item.vuoto() ? f->riga.inizio : f->item.inizio;
    out[k] = "line " + std::to_string(t.linee(f->testo).di(at) + 1);
    if (ordine(f->testo) != k)
      out[k] += " of " + (f->testo == testo_sorgente::linea ? t.nome_linea : t.nome_treno);
    out[k] += " (" + std::string(model::chiave(f->codice)) + ")";
  }
  return out;
}

// One pass that goes on past every row that stops a text.
std::int32_t compila_in_controllo(model::stato_build& s, const testi_autore& t,
                                  reader::testi_scenario& testi) {
  s.nome_scenario = t.nome;
  s.codice_scenario = t.codice;
  s.registro.riprendi = true;
  return build::compila(s, t.flag_tracciato, testi);
}

}  // namespace

namespace {

// A diagnostic of a row that lies past the route's end: what a train run
// written for another line gives at most of its rows.
bool oltre_la_linea(const model::diagnostica& d) {
  return d.codice == model::w_oltre_la_fine || d.codice == model::c_oltre_tabella ||
         d.codice == model::c_fermata_fuori;
}

// Ties `d` to its cause `c`: the cause recorded, and a note "follows from
// line N (Wk)" among its notes, before the help lines.
void lega(model::diagnostica& d, const model::diagnostica& c, const testi_autore& t) {
  d.causa = model::diagnostica::causa_diagnostica{c.testo, c.item, c.codice, c.riga.inizio};
  const std::size_t riga = t.linee(c.testo).di(c.item.inizio) + 1;
  std::string dove = "line " + std::to_string(riga);
  if (c.testo != d.testo)
    dove += " of " + (c.testo == testo_sorgente::linea ? t.nome_linea : t.nome_treno);
  model::note_diagnostica note;
  bool detta = false;
  const std::string frase =
      "follows from " + dove + " (" + std::string(model::chiave(c.codice)) + ")";
  for (const model::nota_diagnostica& n : d.note) {
    if (n.aiuto && !detta) note.push_back({false, frase, {}, {}}), detta = true;
    note.push_back(n);
  }
  if (!detta) note.push_back({false, frase, {}, {}});
  d.note = std::move(note);
}

// The cause first, its follow-ons in its text right after it (one found at
// the cause's own row came before it). A train run that does not fit its
// line is told first in its text, its rows past the end right after.
void ordina_cause(std::vector<model::diagnostica>& v) {
  ordina_per(v, [](const model::diagnostica& d) {
    const bool segue = d.causa && d.causa->testo == d.testo;
    const bool prima = d.codice == model::w_treno_fuori_linea ||
                       (d.causa && d.causa->codice == model::w_treno_fuori_linea);
    return std::tuple(ordine(d.testo),
                      prima   ? std::size_t{0}
                      : segue ? d.causa->riga
                              : d.riga.inizio,
                      segue);
  });
}

}  // namespace

void collega_cause(std::vector<model::diagnostica>& v, const testi_autore& t) {
  // The causes, by text and where their row begins: each covers its row and
  // the lines it swallowed.
  std::vector<std::size_t> cause;
  std::optional<std::size_t> senza_generale, fuori_linea;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (!v[i].seguito.vuoto() || v[i].codice == model::w_separatore) cause.push_back(i);
    if (v[i].codice == model::w_treno_senza_generale && !senza_generale) senza_generale = i;
    if (v[i].codice == model::w_treno_fuori_linea && !fuori_linea) fuori_linea = i;
  }
  if (cause.empty() && !senza_generale && !fuori_linea) return;
  const auto chiave = [&v](std::size_t i) {
    return std::pair(ordine(v[i].testo), v[i].riga.inizio);
  };
  const auto fine = [&v](std::size_t i) { return std::max(v[i].seguito.fine, v[i].riga.fine); };
  std::sort(cause.begin(), cause.end(),
            [&](std::size_t a, std::size_t b) { return chiave(a) < chiave(b); });
  for (std::size_t i = 0; i < v.size(); ++i) {
    model::diagnostica& d = v[i];
    if (d.causa) continue;
    if (senza_generale && d.codice == model::w_scheda_diversa) {
      lega(d, v[*senza_generale], t);
      continue;
    }
    if (fuori_linea && i != *fuori_linea && d.testo == testo_sorgente::treno && oltre_la_linea(d)) {
      lega(d, v[*fuori_linea], t);
      continue;
    }
    if (cause.empty() || d.testo == testo_sorgente::nessuno) continue;
    // The last cause in this text whose row begins at or before the item.
    const std::size_t at = d.item.vuoto() && d.item.inizio == 0 ? d.riga.inizio : d.item.inizio;
    const auto dopo = std::upper_bound(
        cause.begin(), cause.end(), std::pair(ordine(d.testo), at),
        [&](const std::pair<int, std::size_t>& k, std::size_t c) { return k < chiave(c); });
    if (dopo == cause.begin()) continue;
    const model::diagnostica& c = v[*(dopo - 1)];
    if (c.testo != d.testo || at >= fine(*(dopo - 1)) || &c == &d ||
        d.codice == model::w_separatore)
      continue;
    lega(d, c, t);
  }
  ordina_cause(v);
}

esito_controllo controlla(const testi_autore& t) {
  model::stato_build s;
  reader::testi_scenario testi{t.linea, t.treno};
  const std::int32_t fermo = compila_in_controllo(s, t, testi);
  return controlla_compilato(t, std::move(s), fermo);
}

esito_controllo controlla(testi_autore& t) {
  model::stato_build s;
  reader::testi_scenario testi{std::move(t.linea), std::move(t.treno)};
  const std::int32_t fermo = compila_in_controllo(s, t, testi);
  t.linea = std::move(testi.linea);
  t.treno = std::move(testi.treno);
  t.linea.cancellato = t.treno.cancellato = false;
  return controlla_compilato(t, std::move(s), fermo);
}

esito_controllo controlla_compilato(const testi_autore& t, model::stato_build compilato,
                                    std::int32_t fermo) {
  esito_controllo e;
  e.stato = std::move(compilato);
  e.fermo = fermo;
  if (testi_scambiati(t, e)) return e;

  // One finding recorded twice over at one place (two windows of one
  // slowdown, say) is told once.
  std::vector<model::diagnostica> tutte;
  tutte.reserve(e.stato.registro.voci.size());
  for (model::diagnostica& d : e.stato.registro.voci) {
    if (!tutte.empty()) {
      const model::diagnostica& p = tutte.back();
      if (p.codice == d.codice && p.testo == d.testo && p.riga.inizio == d.riga.inizio &&
          p.item.inizio == d.item.inizio && p.cella == d.cella)
        continue;
    }
    tutte.push_back(std::move(d));
  }
  e.stato.registro.voci.clear();
  const std::array<std::string, 3> fermi = dove_fermi(tutte, t);
  for (model::diagnostica& d : tutte) completa(d, e.stato, t, fermi[ordine(d.testo)]);

  aggiungi_avvisi(t.linea.byte, t.linee(testo_sorgente::linea), t.treno.byte,
                  t.linee(testo_sorgente::treno), e.stato, tutte);
  ordina_per(tutte,
             [](const model::diagnostica& d) { return std::pair(ordine(d.testo), d.riga.inizio); });
  collega_cause(tutte, t);
  e.diagnostiche = std::move(tutte);
  for (const auto& d : e.diagnostiche) {
    if (d.grav == model::gravita::errore) ++e.errori;
    if (d.grav == model::gravita::avviso) ++e.avvisi;
  }
  return e;
}

}  // namespace checks
