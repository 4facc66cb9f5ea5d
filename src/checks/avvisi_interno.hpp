// The warnings pass, inside: what the compilers recorded of each text as
// they read it (every row with the bytes of its items), set against the
// lines the author wrote.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostica.hpp"
#include "model/stato.hpp"
#include "reader/generi.hpp"
#include "reader/linee.hpp"

namespace checks::avvisi {

using reader::campo;
using reader::descrivi;
using reader::descrizione_genere;
using reader::genere;
using reader::generi_di;
using reader::sezione;

// One item a row read, as the build took it.
struct item_letto {
  model::intervallo dove;
  std::int64_t valore = 0;
  bool numero = true;
  bool fuori = false;  // the value does not fit the field: the read fails there
};

// A table of the record seen one entry at a time, each built on demand from
// the flat arrays (nothing is copied): entries [da, da + n) of one of them.
template <class T, T (*F)(const model::lettura_registrata&, std::size_t)>
class vista {
 public:
  vista() = default;
  vista(const model::lettura_registrata& r, std::size_t da, std::size_t n)
      : r_(&r), da_(da), n_(n) {}
  std::size_t size() const { return n_; }
  bool empty() const { return n_ == 0; }
  T operator[](std::size_t i) const { return F(*r_, da_ + i); }
  T back() const { return (*this)[n_ - 1]; }

  class iterator {
   public:
    iterator(const vista* v, std::size_t i) : v_(v), i_(i) {}
    T operator*() const { return (*v_)[i_]; }
    iterator& operator++() {
      ++i_;
      return *this;
    }
    bool operator==(const iterator& o) const { return i_ == o.i_; }

   private:
    const vista* v_;
    std::size_t i_;
  };
  iterator begin() const { return {this, 0}; }
  iterator end() const { return {this, n_}; }

 private:
  const model::lettura_registrata* r_ = nullptr;
  std::size_t da_ = 0, n_ = 0;
};

inline item_letto item_di(const model::lettura_registrata& r, std::size_t i) {
  const model::item_registrato& x = r.item.at(i);
  return {x.dove(), x.valore, x.numero, x.fuori};
}
using items_riga = vista<item_letto, item_di>;

// A row the build read, seen through its record.
struct riga_letta {
  std::size_t indice = 0;  // in `righe`
  genere g;
  std::size_t esame = 0;  // the item that began it (index into `esaminati`)
  items_riga item;
  bool tronca = false;   // the text ended inside the row
  std::size_t dopo = 0;  // the read position after the row
};

// A row's kind and the values of its items, straight from the record, for
// the passes that judge values: most rows need no more, and the whole
// `riga_letta` is made only for a row that gets a warning.
struct valori_riga {
  std::size_t indice = 0;  // in `righe`
  genere g{};
  const model::item_registrato* item = nullptr;
  std::size_t n = 0;     // its items
  bool scritta = false;  // read as written (`come_scritta`)
  std::int64_t operator[](std::size_t k) const {
    if (k >= n) throw std::out_of_range("valori_riga");
    return item[k].valore;
  }
  const model::item_registrato& at(std::size_t k) const {
    if (k >= n) throw std::out_of_range("valori_riga");
    return item[k];
  }
};

// A run of consecutive indices [da, a), walked like a container.
struct indici {
  std::size_t da = 0, a = 0;
  struct iteratore {
    std::size_t i;
    std::size_t operator*() const { return i; }
    iteratore& operator++() {
      ++i;
      return *this;
    }
    bool operator!=(const iteratore& o) const { return i != o.i; }
  };
  iteratore begin() const { return {da}; }
  iteratore end() const { return {a}; }
  bool empty() const { return a <= da; }
  std::size_t size() const { return a > da ? a - da : 0; }
  std::size_t operator[](std::size_t k) const { return da + k; }
};

// An item read where a row may begin.
struct item_esaminato {
  model::intervallo dove;
  sezione sez;
  bool trattino = false;  // passed over by the dash rule, never tested
  indici righe;           // the rows it began (indices into `righe`)
};

inline riga_letta riga_di(const model::lettura_registrata& r, std::size_t i) {
  const model::riga_registrata& x = r.righe.at(i);
  const std::size_t fine = r.fine_item(i);
  return {i,        static_cast<genere>(x.genere),
          x.esame,  items_riga(r, x.primo, fine - x.primo),
          x.tronca, static_cast<std::size_t>(x.dopo)};
}

inline item_esaminato esame_di(const model::lettura_registrata& r, std::size_t i) {
  const model::esame_registrato& x = r.esaminati.at(i);
  return {x.dove(), static_cast<sezione>(x.sezione), x.trattino,
          indici{std::size_t{x.prima}, std::size_t{x.prima} + x.righe}};
}

using reader::linee_testo;

// One mark for each of n rows or lines, a bit each, read and set with plain
// word arithmetic. The words are taken at the first mark: a pass that marks
// nothing (a clean text, mostly) holds no table and touches no page.
class segni {
 public:
  segni() = default;
  explicit segni(std::size_t n) : n_(n) {}
  std::size_t size() const { return n_; }
  // (No bit past the n-th is ever set: a word within the table is enough.)
  bool operator[](std::size_t i) const {
    const std::size_t w = i / 64;
    return w < parole_.size() && ((parole_[w] >> (i % 64)) & 1) != 0;
  }
  void metti(std::size_t i) {
    if (i >= n_) return;
    if (parole_.empty()) prendi();
    parole_[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  // No mark set at all.
  bool vuoti() const { return parole_.empty(); }
  // The marks of the 64 rows or lines from 64 w on, at once (bit k: 64 w + k).
  void metti_parola(std::size_t w, std::uint64_t bit) {
    if (bit == 0 || w >= (n_ + 63) / 64) return;
    if (parole_.empty()) prendi();
    if (w == (n_ - 1) / 64 && n_ % 64 != 0) bit &= (std::uint64_t{1} << (n_ % 64)) - 1;
    parole_[w] |= bit;
  }
  void togli(std::size_t i) {
    if (i / 64 < parole_.size()) parole_[i / 64] &= ~(std::uint64_t{1} << (i % 64));
  }

 private:
  void prendi() { parole_.assign((n_ + 63) / 64, 0); }
  std::size_t n_ = 0;
  std::vector<std::uint64_t> parole_;
};

// What the build read of one text, with the text and its lines.
struct lettura {
  model::testo_sorgente testo;
  std::string_view byte;
  const linee_testo& linee;  // the text's lines, found once for every pass
  const model::lettura_registrata& registro;
  vista<item_esaminato, esame_di> esaminati;
  vista<riga_letta, riga_di> righe;
  bool generale = false;  // "[generale]" found
  model::intervallo item_generale;
  // For each row: read as written (`come_scritta`), found once for every pass.
  segni scritte;
  // For each row: the usual one, read as written and begun alone by an item
  // outside the general section that stands first on its line.
  segni usuali;
  // Where each row the build refused with an error begins, in order: the
  // check undoes such a row and reads on, and the passes that judge what was
  // built leave it out.
  std::vector<std::size_t> errate;
  // The compiled record table, for the kilometric references (set by the
  // passes that have the compiled state).
  const model::tabella_stazioni* tabella = nullptr;
  lettura(model::testo_sorgente t, std::string_view b, const linee_testo& l,
          const model::lettura_registrata& r);
  // A text of which no row was read (the timetable card, the bytes alone).
  lettura(model::testo_sorgente t, std::string_view b, const linee_testo& l);
  // Row `i` (an index into `righe`) was refused with an error.
  bool errata(std::size_t i) const;
  // The first item examined at or after `offset` (they stand in text order).
  std::size_t esaminato_da(std::size_t offset) const;
};

// Row `i` (an index into `righe`) for the passes that judge values.
inline valori_riga valori_di(const lettura& l, std::size_t i) {
  const model::lettura_registrata& r = l.registro;
  const model::riga_registrata& x = r.righe.at(i);
  const std::size_t primo = x.primo, fine = r.fine_item(i);
  const std::size_t n = primo <= fine && fine <= r.item.size() ? fine - primo : 0;
  return {i, static_cast<genere>(x.genere), r.item.data() + (n > 0 ? primo : 0), n, l.scritte[i]};
}

// What the form pass learnt of each row, for the passes after it.
struct esito_forma {
  segni pulita;  // read as written: on its own line, item for item
};

// W1 to W5: rows and items set against the lines they stand on.
esito_forma avvisi_forma(const lettura& l, bool piano, std::vector<model::diagnostica>& out);
// W6: a train run without "[generale]".
void avviso_senza_generale(const lettura& l, std::vector<model::diagnostica>& out);
// W7 and W10: rows out of order, values cut to their field.
void avvisi_ordine(const lettura& l, const esito_forma& f, std::vector<model::diagnostica>& out);
// W8: stretches of the compiled cells with speed limit 0 or adhesion 0.
void avvisi_tabelle(const lettura& treno, const model::stato_build& s,
                    std::vector<model::diagnostica>& out);
// W9: bytes that are not Windows-1252 as written.
void avviso_codifica(model::testo_sorgente testo, std::string_view byte, const linee_testo& linee,
                     std::vector<model::diagnostica>& out);
// W11: rows that place something past the route's end, within the cells.
void avvisi_fine(const lettura& l, const model::stato_build& s,
                 std::vector<model::diagnostica>& out);
// W12 and W13: times with minutes or seconds out of range, stops out of time order.
void avvisi_orari(const lettura& l, const model::stato_build& s,
                  std::vector<model::diagnostica>& out);
// W18: slowdowns whose end does not lie past their start.
void avvisi_rallentamenti(const lettura& l, const model::stato_build& s,
                          std::vector<model::diagnostica>& out);
// W19: stations whose stop value and time disagree.
void avvisi_fermate(const lettura& l, std::vector<model::diagnostica>& out);
// W20: stops whose time leaves less than the least running time from the stop before.
void avvisi_percorrenza(const lettura& l, const model::stato_build& s,
                        std::vector<model::diagnostica>& out);
// W14 and W15: values outside the ranges the author's guide gives, sign texts
// whose groups differ in width.
void avvisi_intervalli(const lettura& l, const model::stato_build& s,
                       std::vector<model::diagnostica>& out);

// --- helpers shared by the passes ----------------------------------------

// A station's area, from where to where along the route, as the build works
// it out from the row's position, type, length and end extension flag.
struct area {
  std::int64_t da = 0, a = 0;
};
inline area area_stazione(std::int64_t p, std::int64_t tipo, std::int64_t l, std::int64_t estesa) {
  if (tipo == 5 || tipo == 6) return {p - l, p + 150};
  if (tipo == 7 || tipo == 8) return {p - l, p + l};
  return {p - l / 2, p + l / 2 + (estesa != 0 ? 50 : 0)};
}
// The items of a station row that hold its stop value, its hours (then
// minutes and seconds) and its name.
constexpr std::size_t item_fermo = 12, item_ore = 13, item_nome = 16;
// Hours 0 to 23, minutes and seconds 0 to 59: a time as meant (W12 tells the rest).
inline bool orario_regolare(std::int64_t h, std::int64_t m, std::int64_t s) {
  return h >= 0 && h <= 23 && m >= 0 && m <= 59 && s >= 0 && s <= 59;
}
// A time of day, or a span of time, as "8:15:00"; a negative one keeps its sign.
std::string orario(std::int64_t secondi);
// A station row's name, quoted: "'COLLEGNO'".
std::string nome_stazione(const lettura& l, const riga_letta& r);

// A warning at a row and an item of a text.
model::diagnostica avviso(model::codice codice, const lettura& l, model::intervallo riga,
                          model::intervallo item, std::string messaggio);
void aiuto(model::diagnostica& d, std::string_view testo);
void nota(model::diagnostica& d, std::string_view testo, const lettura* l = nullptr,
          model::intervallo item = {});
// The row that starts at `offset`: from there to the end of its line, without
// trailing blanks.
model::intervallo riga_da(const lettura& l, std::size_t offset);
// The same, the line `ln` of `offset` known already.
model::intervallo riga_da(const lettura& l, std::size_t offset, std::size_t ln);
// Text bytes quoted for a message: UTF-8, tabs shown as "\t"; appended to
// `out`, or as a string of their own. Bytes beyond `citazione_al_piu` are
// quoted by their first `citazione_taglio`, "..." and their length:
// "'velocitaaaa...' (50000000 bytes)".
constexpr std::size_t citazione_al_piu = 64;
constexpr std::size_t citazione_taglio = 40;
void cita_in(std::string& out, std::string_view byte);
std::string cita(std::string_view byte);
// A row named by its first item as the author wrote it: "'velocita'".
void nome_riga_in(std::string& out, const lettura& l, const riga_letta& r);
std::string nome_riga(const lettura& l, const riga_letta& r);
// The row read as written: every item on its own line and read whole (whole
// numbers that fit their fields, the empty right-hand speeds of a board), none
// left over after it. Rows that are not get a warning of their own (W4, W5),
// and their values are not what the author wrote.
inline bool come_scritta(const lettura& l, std::size_t riga) { return l.scritte[riga]; }
inline bool come_scritta(const lettura& l, const riga_letta& r) {
  return come_scritta(l, r.indice);
}
// The kind of row `riga` (an index into `righe`), from the record itself.
inline genere genere_di(const lettura& l, std::size_t riga) {
  return static_cast<genere>(l.registro.righe.at(riga).genere);
}
// 1-based line of an offset.
inline std::size_t linea_num(const lettura& l, std::size_t offset) {
  return l.linee.di(offset) + 1;
}
// A letter of Windows-1252, accented ones included.
bool lettera(char c);
// An item without the blanks and tabs around it, as an author sees it.
model::intervallo spoglia(std::string_view t, model::intervallo i);
// "-"? digits: the only numbers the item reader reads as written. Asked of
// every number item of both texts, so kept where every pass can inline it.
inline bool intero_semplice(std::string_view t) {
  std::size_t i = !t.empty() && t[0] == '-' ? 1 : 0;
  if (i >= t.size()) return false;
  for (; i < t.size(); ++i) {
    if (static_cast<unsigned char>(t[i] - '0') > 9) return false;
  }
  return true;
}
// The same for the item of `n` bytes at `inizio` in `byte`: up to eight
// bytes looked at as one word where the text goes on for eight bytes past
// the item's start (asked of every number item of both texts).
inline bool intero_semplice_in(std::string_view byte, std::size_t inizio, std::size_t n) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n > 0 && n <= 8 && inizio <= byte.size() && byte.size() - inizio >= 8) {
      std::uint64_t w;
      std::memcpy(&w, byte.data() + inizio, 8);
      if (byte[inizio] == '-') {
        if (n == 1) return false;
        w = (w & ~std::uint64_t{0xFF}) | '0';
      }
      // The bytes past the item read as '0'; then each digit becomes 0 to 9,
      // and any other byte 10 or more (its top bit set once 0x76 is added).
      const std::uint64_t dentro = ~std::uint64_t{0} >> (64 - 8 * n);
      constexpr std::uint64_t zeri = 0x3030303030303030ull;
      const std::uint64_t x = ((w & dentro) | (zeri & ~dentro)) ^ zeri;
      return ((x | (x + 0x7676767676767676ull)) & 0x8080808080808080ull) == 0;
    }
  }
  return intero_semplice(byte.substr(inizio, n));
}
std::string minuscolo(std::string_view t);
// The warnings that guess what a first item was meant to be (a keyword of
// another section or text, a misspelt one, swapped texts) pass over an item
// longer than this: no keyword is near it, and searching or copying a
// megabyte-long item for such a guess costs more than the whole check. The
// build itself still reads every item whole.
constexpr std::size_t item_da_indovinare = 4096;
// Edit distance with transpositions (optimal string alignment).
std::size_t distanza(std::string_view a, std::string_view b);

}  // namespace checks::avvisi
