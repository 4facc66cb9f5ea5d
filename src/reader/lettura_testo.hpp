// What the two compilers share while they read one scenario text: the build
// state, the texts, the item reader on this text, the current item and where
// its row began, and the way a row ends the reading.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "model/stato.hpp"
#include "placement/placement.hpp"
#include "reader/compila.hpp"
#include "reader/generi.hpp"
#include "reader/righe.hpp"
#include "reader/testo.hpp"

namespace reader {

// What a row leaves the compiler to do next.
enum class passo {
  avanti,      // go on reading
  fine_testo,  // code 15: stop reading, run the end-of-text step
  fine,        // the compilation of this text ends here
};

// Items holding "-" passed over before a row's keyword: in the line
// description's general section, and in its body and the train run.
constexpr int trattini_generale = 10;
constexpr int trattini_corpo = 2;

// "round ... to a multiple of 50 m" with the multiple to write: "...: did you
// mean 5500?" for 5520, where one is nearest; "...: 2000 or 2050" for 2025,
// halfway, where neither is surer than the other.
inline std::string aiuto_multiplo(std::string aiuto, std::int64_t v, std::int64_t passo) {
  const std::int64_t resto = ((v % passo) + passo) % passo;
  const std::int64_t sotto = v - resto, sopra = sotto + passo;
  if (2 * resto == passo)
    return aiuto + ": " + std::to_string(sotto) + " or " + std::to_string(sopra);
  return aiuto + ": did you mean " + std::to_string(2 * resto < passo ? sotto : sopra) + "?";
}

// One kind of row of a text: the kind (whose keyword test is in the table of
// row kinds), and the reader that takes the rest of its items.
template <class Compilatore>
struct tipo_riga {
  genere g;
  passo (Compilatore::*leggi)();
};

// A compiler's row kinds follow the table of row kinds: one section's kinds,
// each once, in their order there.
template <class Compilatore, std::size_t N>
constexpr bool in_ordine(const std::array<tipo_riga<Compilatore>, N>& tipi) {
  for (std::size_t i = 1; i < N; ++i) {
    if (static_cast<std::size_t>(tipi[i].g) != static_cast<std::size_t>(tipi[0].g) + i)
      return false;
  }
  return true;
}

// Tries a text's row kinds in the order the format tests them. Each test
// looks at the current item as it stands when its turn comes (a reader may
// have read further items into it), so one item can start several rows; a
// reader that stops the reading stops the tests after it. In the check's
// reading a row that stops the text is undone and the reading goes on with
// the next item (the item's other tests are not run: the row is passed over).
//
// Where the build keeps its record of what it reads, the item is recorded
// when it begins a row or stands first on its line, and each row with the
// items it read.
template <class Compilatore, std::size_t N>
passo smista_riga(Compilatore& c, const std::array<tipo_riga<Compilatore>, N>& tipi) {
  static_assert(N > 0);
  const sezione sez = descrivi(tipi[0].g).sez;
  const model::intervallo chiave{c.r.inizio_ultimo(), c.r.fine_ultimo()};
  bool esaminato = false;
  passo p = passo::avanti;
  const auto da = static_cast<std::size_t>(tipi[0].g);  // the kinds follow the table from here
  for (std::size_t k = 0; k < N && p == passo::avanti; ++k) {
    // The kinds whose test does not take the item are passed over at once.
    k = c.generi_provati.primo(c.item, sez, da + k, da + N) - da;
    if (k >= N) break;
    const tipo_riga<Compilatore>& t = tipi[k];
    const bool registra = c.letta != nullptr && c.registra_genere(t.g) && c.c_e_posto();
    if (registra && !esaminato) {
      c.registra_esame(chiave, sez, false);
      esaminato = true;
    }
    const std::size_t primo = registra ? c.apri_riga_letta() : 0;
    if (!c.s.registro.riprendi) {
      p = (c.*t.leggi)();
      if (registra) c.chiudi_riga_letta(t.g, primo);
      continue;
    }
    c.inizia_riga(c.voce_di(t.g));
    c.salva_proprio();
    p = (c.*t.leggi)();
    if (registra) c.chiudi_riga_letta(t.g, primo);
    if (p != passo::avanti && c.riprendi_dopo(p)) {
      c.annulla_proprio();
      return passo::avanti;
    }
    c.chiudi_riga();
  }
  if (!esaminato && c.letta != nullptr && c.c_e_posto() && c.primo_della_linea(chiave.inizio))
    c.registra_esame(chiave, sez, false);
  return p;
}

// A row read earlier and its item at fault, as recorded when it was read.
struct riga_e_item {
  model::intervallo riga, item;
};

// How a code is recorded for authors: the item of the row at fault (0 the
// keyword, k the k-th value after it, `ultimo_item` the last item read), the
// position and the cell where the code concerns one, and the row at fault
// where it is not the one being read.
struct dettagli {
  int item;
  std::optional<std::int64_t> posizione;
  std::optional<std::int64_t> cella;
  std::optional<riga_e_item> altra_riga;

  dettagli(int k = 0, std::optional<std::int64_t> p = {}, std::optional<std::int64_t> c = {},
           std::optional<riga_e_item> altra = {})
      : item(k), posizione(p), cella(c), altra_riga(altra) {}
};

// What a diagnostic says: its message and its help line (none when empty).
struct parole {
  std::string messaggio;
  std::string aiuto;
};

struct lettura_testo {
  model::stato_build& s;
  testi_scenario& t;
  testo_scenario& proprio;  // the text being read
  model::fonte_codice fonte;
  lettore r;
  std::string_view item;  // the current item, a view into the text
  std::size_t inizio_riga = 0;
  std::size_t inizio_parola = 0;  // the row's keyword, past any dashes

  // The keyword tests' answers for the items tried last.
  memoria_generi generi_provati;
  // The build's record of what this text reads; null when none is kept.
  model::lettura_registrata* letta = nullptr;

  lettura_testo(model::stato_build& st, testi_scenario& ts, testo_scenario& p,
                model::fonte_codice f);
  ~lettura_testo() {
    if (letta) letta->fino = std::max(letta->fino, r.posizione());
  }
  lettura_testo(const lettura_testo&) = delete;
  lettura_testo& operator=(const lettura_testo&) = delete;

  // --- the record of what is read -------------------------------------------

  // Whether the item at `o` stands first on its line, past the blanks before it.
  bool primo_della_linea(std::size_t o) const {
    const std::string_view b = proprio.byte;
    while (o > 0 && b[o - 1] == ' ') --o;
    return o == 0 || b[o - 1] == '\r' || b[o - 1] == '\n';
  }
  // A curve row is one only while the plan is built.
  bool registra_genere(genere g) const { return g != genere::curva || s.flag_tracciato != 0; }
  void registra_esame(model::intervallo dove, sezione sez, bool trattino);
  // Whether the record has room for one more row and its items.
  bool c_e_posto() const {
    const std::size_t m = model::lettura_registrata::massimo;
    return letta->item.size() + 64 < m && letta->righe.size() < m && letta->esaminati.size() < m;
  }
  // The item just read, passed over by the dash rule.
  void trattino_passato(sezione sez) {
    if (letta && c_e_posto() && primo_della_linea(r.inizio_ultimo()))
      registra_esame(r.ultimo(), sez, true);
  }
  // "[generale]", the item just read.
  void generale_trovato() {
    if (!letta) return;
    letta->generale = true;
    letta->item_generale = r.ultimo();
  }
  // A row's reader is about to run: the items it reads are kept from here.
  std::size_t apri_riga_letta() {
    r.traccia(&letta->item);
    return letta->item.size();
  }
  // The row's reader ran. A row stopped by a fault before its last item is
  // read on to its end by a second reader from where the first stopped,
  // which leaves the build's reading as it is: the record holds the row as
  // written, each item as it would have been read.
  void chiudi_riga_letta(genere g, std::size_t primo);
  // One item read into a field of width `w` (L 32-bit, S 16-bit, B 8-bit, T text).
  static void leggi_campo(lettore& x, char w);

  model::testo_sorgente sorgente() const {
    return fonte == model::fonte_codice::linea ? model::testo_sorgente::linea
                                               : model::testo_sorgente::treno;
  }

  // Appends the diagnostic of a code at this row, with what it says; the
  // tables stay as they are.
  model::diagnostica& registra(model::codice c, const dettagli& d, parole p);
  // A read failure: the words come from the row and its item at fault.
  void registra_lettura(const dettagli& d) {
    model::diagnostica& x = registra(model::c_lettura_fallita, d, {});
    if (s.registro.attivo) parla_di_lettura(x, proprio.byte);
  }

  // Records a code, and the row it came from.
  void segna(model::codice codice, const dettagli& d, parole p) {
    segna_origine(codice);
    registra(codice, d, std::move(p));
  }
  void segna_origine(model::codice codice) { s.codice_errore = codice; }
  // Closes and deletes this text and records the code.
  passo chiudi_con(model::codice codice, const dettagli& d, parole p) {
    proprio.cancellato = true;
    segna(codice, d, std::move(p));
    return passo::fine;
  }
  // The same, at the row's position, which goes into `posizione_errore`.
  passo chiudi_con_posizione(model::codice codice, std::int32_t posizione, parole p,
                             dettagli d = {1}) {
    s.posizione_errore = posizione;
    d.posizione = posizione;
    return chiudi_con(codice, d, std::move(p));
  }
  // A placement that failed at this row, at its position.
  passo chiudi_con(const placement::esito_posa& e, std::int32_t posizione) {
    return chiudi_con_posizione(e.codice, posizione, {e.messaggio, e.aiuto}, {1, {}, e.cella});
  }
  // A failed file or item operation: both texts are deleted where they
  // still exist, and the compilation ends with code 25.
  passo lettura_fallita(const dettagli& d = {ultimo_item}) {
    t.linea.cancellato = true;
    t.treno.cancellato = true;
    s.origine.cella = -1;
    segna_origine(model::c_lettura_fallita);
    registra_lettura(d);
    return passo::fine;
  }

  // The row being read, once its values are (the first read at `primo`):
  // the owner of the cells it takes. Computed only while diagnostics are recorded.
  void nomina_riga(model::intervallo primo) {
    if (s.registro.attivo)
      s.registro.riga_corrente = riga_e_primo(proprio.byte, sorgente(), inizio_parola, primo);
  }
  // What the author wrote for item k of this row.
  std::string scritto(int k) const {
    return model::scritto(proprio.byte, item_della_riga(proprio.byte, inizio_parola, k));
  }

  // Reads the next item as a row's first item.
  bool leggi_item();

  // --- the check's reading: a row that stops the text, undone --------------

  // What a row may change, as it was before the row: the cells (a journal of
  // every cell handed out), the rows that took them, the one record slot
  // the row's kind writes, and the code word.
  struct prima_della_riga {
    model::percorso::annullamento celle;
    int slot = -1;
    model::voce_stazione voce;
    std::int32_t codice = 0, posizione = 0;
    model::origine_codice origine;
    std::size_t voci = 0;
  };
  prima_della_riga prima;

  // The record slot a row kind writes before it can stop; -1: none.
  int voce_di(genere) const { return -1; }
  void inizia_riga(int slot);
  void chiudi_riga() { s.celle.annota_in(nullptr); }
  // The compiler's own state a row changes (the train run's station count).
  void salva_proprio() {}
  void annulla_proprio() {}

  // After a row that stopped the text: where the fault allows, the row is
  // undone, the rest of its line passed over, and the reading goes on. False
  // when nothing can be read past it (no cell table, or no text).
  bool riprendi_dopo(passo p);
  // Codes after which nothing more can be read: no cell table, or no text.
  static bool senza_seguito(model::codice c) {
    return c == model::c_lunghezza_fuori || c == model::c_linea_mancante ||
           c == model::c_senza_generale || c == model::c_senza_lunghezza;
  }

  // The position check of every positioned row: (p + margin) / 50 must not
  // pass the last cell index; otherwise code 15 with the row's position.
  bool posizione_valida(std::int32_t p, double margine = 100.0);

  // The row's keyword is the item just read.
  void parola_letta() {
    inizio_parola = r.inizio_ultimo();
    s.registro.riga_corrente = {sorgente(), {inizio_parola, inizio_parola}, {}};
  }

  // The dash rule of the body and of the train run: up to two items holding
  // "-" are passed over. False when the text ended meanwhile.
  bool salta_trattini(bool& fallita);
};

}  // namespace reader
