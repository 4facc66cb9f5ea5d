#include "tool/rendering.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "model/codepage.hpp"
#include "tool/json.hpp"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tool {
namespace {

using model::testo_sorgente;

std::string_view testo_di(const checks::testi_autore& t, testo_sorgente s) {
  return s == testo_sorgente::linea    ? std::string_view(t.linea.byte)
         : s == testo_sorgente::treno  ? std::string_view(t.treno.byte)
         : s == testo_sorgente::scheda ? std::string_view(t.scheda)
                                       : std::string_view{};
}
const std::string& nome_di(const checks::testi_autore& t, testo_sorgente s) {
  static const std::string nessuno;
  return s == testo_sorgente::linea    ? t.nome_linea
         : s == testo_sorgente::treno  ? t.nome_treno
         : s == testo_sorgente::scheda ? t.nome_scheda
                                       : nessuno;
}

// Where a diagnostic's caret goes: the item, or the row where the item is
// not known.
model::intervallo punto(const model::diagnostica& d) {
  if (d.item.vuoto() && d.item.inizio == 0 && d.item.fine == 0)
    return {d.riga.inizio, d.riga.inizio};
  return d.item;
}

luogo luogo_in(const checks::testi_autore& t, testo_sorgente s, model::intervallo i, bool ha_riga) {
  luogo l;
  l.file = nome_di(t, s);
  const std::string_view b = testo_di(t, s);
  const checks::linea_colonna a = checks::posizione_in(b, t.linee(s), i.inizio);
  l.riga = a.riga;
  l.colonna = a.colonna;
  l.fine_colonna = a.colonna + static_cast<int>(std::min(i.fine, b.size()) -
                                                std::min(i.inizio, std::min(i.fine, b.size())));
  l.in_testo = ha_riga;
  return l;
}

}  // namespace

luogo luogo_di(const model::diagnostica& d, const checks::testi_autore& t) {
  if (d.testo == testo_sorgente::nessuno) return {};
  const bool ha_riga =
      !(d.riga.vuoto() && d.item.vuoto() && d.riga.inizio == 0 && d.item.inizio == 0);
  luogo l = luogo_in(t, d.testo, punto(d), ha_riga);
  if (!ha_riga) l.riga = l.colonna = l.fine_colonna = 1;
  return l;
}

luogo luogo_correzione(const checks::correzione& k, testo_sorgente s,
                       const checks::testi_autore& t) {
  return luogo_in(t, s, {k.inizio, k.fine}, true);
}

json json_correzione(const checks::correzione& k, testo_sorgente s, const checks::testi_autore& t) {
  const luogo l = luogo_correzione(k, s, t);
  return json{{"file", l.file},
              {"line", l.riga},
              {"column", l.colonna},
              {"end_column", l.fine_colonna},
              {"replacement", model::cp1252_a_utf8(k.testo)}};
}

namespace {

// "file:12:5: ", "file: " at a whole text, nothing where there is no file;
// the file escaped for a terminal when `terminale`.
void prefisso_in(std::string& out, const luogo& l, bool terminale) {
  if (l.file.empty()) return;
  if (terminale) {
    model::per_terminale_in(out, l.file);
  } else {
    out += l.file;
  }
  if (l.in_testo) {
    out += ':';
    out += model::cifre(l.riga).testo();
    out += ':';
    out += model::cifre(l.colonna).testo();
  }
  out += ": ";
}

std::string prefisso(const luogo& l) {
  std::string s;
  prefisso_in(s, l, false);
  return s;
}

// "warning[W4]": the severity and the code's key (the codes table's own
// letters and digits).
void gravita_in(std::string& out, const model::diagnostica& d) {
  out += checks::nome_gravita(d.grav);
  if (const std::string_view k = model::chiave(d.codice); !k.empty()) {
    out += '[';
    out += k;
    out += ']';
  }
}

// One byte of a source line as shown: its Windows-1252 character, blanks for
// control characters (so that the caret stays under its column), "?" for the
// five bytes the code page leaves without a character.
void mostra_in(std::string& out, unsigned char b) {
  if (b < 0x20 || b == 0x7F) {
    out += ' ';
  } else if (model::non_assegnato(b)) {
    out += '?';
  } else {
    model::cp1252_a_utf8_in(out, std::string_view(reinterpret_cast<const char*>(&b), 1));
  }
}

// The terminal's sequences that start bold text, bold blue text, and end
// them.
constexpr std::string_view grassetto = "\x1b[1m", blu = "\x1b[1;34m", normale = "\x1b[0m";

// Colours written around what is appended between `apri` and `chiudi`;
// nothing when they are off.
struct colori {
  bool attivi;
  void apri(std::string& out, std::string_view sequenza) const {
    if (attivi) out += sequenza;
  }
  void chiudi(std::string& out) const {
    if (attivi) out += normale;
  }
  void operator()(std::string& out, std::string_view sequenza, std::string_view t) const {
    apri(out, sequenza);
    out += t;
    chiudi(out);
  }
};

std::string_view colore_grav(model::gravita g) {
  return g == model::gravita::errore   ? "\x1b[1;31m"
         : g == model::gravita::avviso ? "\x1b[1;33m"
                                       : "\x1b[1;36m";
}

// The margin of a source line, of the lines around it and of the notes: the
// line number (or nothing) padded with blanks to `larghezza`, then `segno`.
void margine_in(std::string& out, const colori& c, std::string_view numero, std::size_t larghezza,
                char segno) {
  c.apri(out, blu);
  out += numero;
  out.append(larghezza - numero.size(), ' ');
  out += segno;
  c.chiudi(out);
}

}  // namespace

std::optional<scelta_colore> colore_da(std::string_view s) {
  if (s == "auto") return scelta_colore::automatico;
  if (s == "always") return scelta_colore::sempre;
  if (s == "never") return scelta_colore::mai;
  return std::nullopt;
}

bool usa_colore(scelta_colore c, bool terminale) {
  if (c != scelta_colore::automatico) return c == scelta_colore::sempre;
  const char* no = std::getenv("NO_COLOR");
  if (no != nullptr && *no != '\0') return false;
  return terminale;
}

bool stderr_terminale() {
#ifdef _WIN32
  return false;  // the console would need its escape sequences switched on
#else
  return isatty(2) != 0;
#endif
}

std::string riga_breve(const model::diagnostica& d, const checks::testi_autore& t) {
  std::string s;
  prefisso_in(s, luogo_di(d, t), false);
  gravita_in(s, d);
  s += ": ";
  s += d.messaggio;
  return s;
}

namespace {

// The source line of a diagnostic at a row, cut around the item when it is
// longer than fits, between margins, with the caret under the item; gives
// the margin's width, which the notes keep.
std::size_t riga_sorgente_in(std::string& out, const colori& c, const model::diagnostica& d,
                             const checks::testi_autore& t, const luogo& l, const resa& r) {
  const std::string_view b = testo_di(t, d.testo);
  const model::intervallo p = punto(d);
  const std::size_t at = std::min(p.inizio, b.size());
  // The line from the lines found once: a look-up, whatever the line's length.
  const reader::linee_testo& linee = t.linee(d.testo);
  const std::size_t ln = linee.di(at);
  std::size_t a = std::min(linee.inizio[ln], at), z = std::max(linee.fine[ln], at);
  if (at > 0 && at < b.size() && b[at - 1] == '\r' && b[at] == '\n') a = z = at;
  std::size_t da = a, a_fine = z;
  const std::size_t w = std::max<std::size_t>(r.larghezza, 40);
  if (z - a > w) {
    da = at - a > w / 3 ? at - w / 3 : a;
    a_fine = std::min(z, da + w);
  }
  const model::cifre numero(l.riga);
  const std::size_t margine = numero.n + 1;
  margine_in(out, c, {}, margine, '|');
  out += '\n';
  margine_in(out, c, numero.testo(), margine, '|');
  out += ' ';
  if (da > a) out += "...";
  for (std::size_t i = da; i < a_fine;) {
    // Printable ASCII stands for itself: taken a run at a time.
    const std::size_t j = model::fine_stampabile(b.substr(0, a_fine), i);
    out.append(b.data() + i, j - i);
    if (j == a_fine) break;
    mostra_in(out, static_cast<unsigned char>(b[j]));
    i = j + 1;
  }
  if (a_fine < z) out += "...";
  out += '\n';
  margine_in(out, c, {}, margine, '|');
  out += ' ';
  out.append((da > a ? 3 : 0) + (at - da), ' ');
  const std::size_t fine = std::min(std::max(p.fine, at), a_fine);
  c.apri(out, colore_grav(d.grav));
  out += '^';
  if (fine > at + 1) out.append(fine - at - 1, '~');
  c.chiudi(out);
  out += '\n';
  return margine;
}

}  // namespace

void rendi_in(std::string& out, const model::diagnostica& d, const checks::testi_autore& t,
              const resa& r) {
  const colori c{r.colore};
  const luogo l = luogo_di(d, t);
  // The file names, the message and the notes may quote what an author
  // wrote: shown escaped, as the source line is, so that no byte of them
  // reaches the terminal as a control.
  c.apri(out, grassetto);
  prefisso_in(out, l, true);
  c.chiudi(out);
  c.apri(out, colore_grav(d.grav));
  gravita_in(out, d);
  c.chiudi(out);
  c.apri(out, grassetto);
  out += ": ";
  model::per_terminale_in(out, d.messaggio);
  c.chiudi(out);
  out += '\n';
  const std::size_t margine = l.in_testo ? riga_sorgente_in(out, c, d, t, l, r) : 3;
  for (const model::nota_diagnostica& n : d.note) {
    margine_in(out, c, {}, margine, '=');
    out += ' ';
    c(out, grassetto, std::string(checks::nome_nota(n)) + ':');
    out += ' ';
    if (n.dove != testo_sorgente::nessuno)
      prefisso_in(out, luogo_in(t, n.dove, n.item, true), true);
    model::per_terminale_in(out, n.testo);
    out += '\n';
  }
}

std::string rendi(const model::diagnostica& d, const checks::testi_autore& t, const resa& r) {
  std::string out;
  rendi_in(out, d, t, r);
  return out;
}

std::string riassunto(int errori, int avvisi) {
  return std::to_string(errori) + (errori == 1 ? " error, " : " errors, ") +
         std::to_string(avvisi) + (avvisi == 1 ? " warning" : " warnings");
}

namespace {

// The file each group of left-out diagnostics belongs to.
const testo_sorgente gruppi[3] = {testo_sorgente::nessuno, testo_sorgente::linea,
                                  testo_sorgente::treno};

// One diagnostic's object, its members in the order programs read them.
json json_diagnostica(std::string_view gravita, std::string_view codice, const luogo& l,
                      const std::string& messaggio, json note) {
  json o = json::object();
  o["severity"] = gravita;
  o["code"] = codice;
  o["file"] = l.file;
  o["line"] = l.riga;
  o["column"] = l.colonna;
  o["end_column"] = l.fine_colonna;
  o["message"] = messaggio;
  o["notes"] = std::move(note);
  return o;
}

}  // namespace

namespace {

// The follow-ons of one cause stand together after it: past the first few,
// the rest of the run is summed up in one note.
class seguiti_di_una_causa {
 public:
  seguiti_di_una_causa(const checks::testi_autore& t, const colori& c) : t_(t), c_(c) {}

  // Whether `d` is shown in full; a diagnostic of another cause first
  // closes the run before it (its note into `out`).
  bool mostra(const model::diagnostica& d, std::string& out) {
    if (causa_ && !stessa_causa(*causa_, d)) chiudi(out);
    if (!d.causa) return true;
    if (!causa_) causa_ = &d;
    if (++seguiti_ <= seguiti_mostrati) return true;
    ++taciuti_;
    return false;
  }

  // The note of the run's follow-ons left out, when there are any.
  void chiudi(std::string& out) {
    if (taciuti_ > 0) {
      const model::diagnostica::causa_diagnostica& k = *causa_->causa;
      c_(out, grassetto, "note");
      out += ": ";
      const luogo l = luogo_in(t_, k.testo, k.item, true);
      std::string frase = std::to_string(taciuti_) + " more diagnostic" +
                          (taciuti_ == 1 ? "" : "s") + " following from line " +
                          std::to_string(l.riga) + " of " + std::string(l.file) + " (" +
                          std::string(model::chiave(k.codice)) + ") not shown: fix that row first";
      model::per_terminale_in(out, frase);
      out += "\n\n";
    }
    causa_ = nullptr;
    seguiti_ = taciuti_ = 0;
  }

 private:
  static bool stessa_causa(const model::diagnostica& a, const model::diagnostica& b) {
    return a.causa && b.causa && a.causa->testo == b.causa->testo &&
           a.causa->item.inizio == b.causa->item.inizio;
  }

  const checks::testi_autore& t_;
  const colori& c_;
  const model::diagnostica* causa_ = nullptr;
  std::size_t seguiti_ = 0, taciuti_ = 0;
};

// After the diagnostics: the notes of those left out of each text, then the
// summary (or `chiusura` in its place).
void chiusura_in(std::string& out, const colori& c, const checks::esito_controllo& e,
                 const checks::testi_autore& t, const std::size_t (&omesse)[3],
                 const std::string& chiusura) {
  for (int k = 0; k < 3; ++k) {
    if (omesse[k] == 0) continue;
    const std::string& file = nome_di(t, gruppi[k]);
    c(out, grassetto, "note");
    out += ": ";
    model::per_terminale_in(out, checks::nota_omesse(omesse[k], file));
    out += "\n\n";
  }
  if (e.errori + e.avvisi > 0) {
    c(out, grassetto, chiusura.empty() ? riassunto(e.errori, e.avvisi) : chiusura);
    out += '\n';
  }
}

}  // namespace

void rendi_tutte(const checks::esito_controllo& e, const checks::testi_autore& t, const resa& r,
                 std::ostream& out, const std::string& chiusura) {
  // Written in pieces of some tens of kilobytes: the standard error stream
  // writes every insertion at once, and thousands of diagnostics would be
  // thousands of writes.
  constexpr std::size_t pezzo = 64 * 1024;
  std::string blocco;
  blocco.reserve(pezzo + 4096);
  std::size_t omesse[3];
  const colori c{r.colore};
  seguiti_di_una_causa seguiti(t, c);
  for (const model::diagnostica* d : checks::da_mostrare(e.diagnostiche, omesse)) {
    if (!seguiti.mostra(*d, blocco)) continue;
    rendi_in(blocco, *d, t, r);
    blocco += '\n';
    if (blocco.size() >= pezzo) {
      out << blocco;
      blocco.clear();
    }
  }
  seguiti.chiudi(blocco);
  chiusura_in(blocco, c, e, t, omesse, chiusura);
  out << blocco;
}

json json_diagnostiche(const std::vector<model::diagnostica>& tutte,
                       const checks::testi_autore& t) {
  std::size_t omesse[3];
  json v = json::array();
  for (const model::diagnostica* d : checks::da_mostrare(tutte, omesse)) {
    json note = json::array();
    for (const model::nota_diagnostica& n : d->note) {
      std::string dove;
      if (n.dove != testo_sorgente::nessuno) dove = prefisso(luogo_in(t, n.dove, n.item, true));
      note.push_back((std::string(checks::nome_nota(n)) + ": " + dove).append(n.testo));
    }
    v.push_back(json_diagnostica(checks::nome_gravita(d->grav), model::chiave(d->codice),
                                 luogo_di(*d, t), d->messaggio, std::move(note)));
    if (const auto k = checks::causa_di(*d)) {
      // The diagnostic it follows from, where a program can find it.
      const luogo l = luogo_in(t, k->testo, k->item, true);
      v.back()["related"] = json::array(
          {json{{"file", l.file}, {"line", l.riga}, {"column", l.colonna}, {"code", k->chiave}}});
    }
    if (auto k = checks::correzione_di(*d, testo_di(t, d->testo)))
      v.back()["fixes"] = json::array({json_correzione(*k, d->testo, t)});
  }
  for (int k = 0; k < 3; ++k) {
    if (omesse[k] == 0) continue;
    const std::string& file = nome_di(t, gruppi[k]);
    v.push_back(json_diagnostica("note", "", luogo{file}, checks::nota_omesse(omesse[k], file),
                                 json::array()));
    v.back()["omitted"] = omesse[k];
  }
  return v;
}

const checks::esito_controllo& tieni_fino_alla_fine(checks::esito_controllo e) {
  // Never destroyed, and reachable to the end: not a leak to a leak checker.
  static auto* const tenuto = new std::optional<checks::esito_controllo>();
  return tenuto->emplace(std::move(e));
}

}  // namespace tool
