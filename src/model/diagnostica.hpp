// A problem found in a scenario, recorded where it arises: which text, the
// byte range of the row and of the item at fault, and what the build knows
// about it (position, cell, what occupies the cell and which row put it
// there). Recording one never changes a table: the package's bytes are the
// same with or without them.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "contenitori/tratti.hpp"
#include "contenitori/voci_variabili.hpp"
#include "model/codici.hpp"

namespace model {

// Which of the two scenario texts (or the timetable card, set against the
// train run before a scenario is packed) a diagnostic points into.
enum class testo_sorgente : std::uint8_t { nessuno, linea, treno, scheda };

// A byte range [inizio, fine) in one text.
struct intervallo {
  std::size_t inizio = 0;
  std::size_t fine = 0;
  bool vuoto() const { return fine <= inizio; }
};

// A "note:" or "help:" line under a diagnostic, optionally at a place of its
// own (for instance the row that already took a cell). Its text is a view:
// into the diagnostic's notes when read from them, into the caller's string
// when one is added.
struct nota_diagnostica {
  bool aiuto = false;  // "help:" rather than "note:"
  std::string_view testo;
  testo_sorgente dove = testo_sorgente::nessuno;
  intervallo item;  // where it points, when `dove` names a text
};

// The head of a note as its diagnostic's notes keep it; its place (two
// 64-bit offsets) begins its tail when `dove` names a text, its text follows.
struct testa_nota {
  bool aiuto;
  testo_sorgente dove;
};

// The notes under one diagnostic, in order, kept in one block: each note's
// kind and text, with its place when it has one.
class note_diagnostica {
 public:
  // Adds a note, its text copied (it may point anywhere, even into these
  // notes themselves).
  void push_back(const nota_diagnostica& n);
  bool empty() const { return voci_.empty(); }
  std::size_t size() const { return voci_.size(); }

  // Walks the notes in order; each is read out of the block as it is reached.
  class iteratore {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = nota_diagnostica;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = nota_diagnostica;
    iteratore() = default;
    nota_diagnostica operator*() const;
    iteratore& operator++() {
      ++i_;
      return *this;
    }
    iteratore operator++(int) {
      iteratore v = *this;
      ++*this;
      return v;
    }
    bool operator==(const iteratore& o) const { return i_ == o.i_; }

   private:
    friend class note_diagnostica;
    explicit iteratore(contenitori::voci_variabili<testa_nota>::iteratore i) : i_(i) {}
    contenitori::voci_variabili<testa_nota>::iteratore i_;
  };
  iteratore begin() const { return iteratore(voci_.begin()); }
  iteratore end() const { return iteratore(voci_.end()); }

 private:
  contenitori::voci_variabili<testa_nota> voci_;
};
// A row of one text: from its keyword to the end of the line of its first
// value, and that first value; both taken when the row is read.
struct riga_sorgente {
  testo_sorgente testo = testo_sorgente::nessuno;
  intervallo riga;
  intervallo primo;
};

struct diagnostica {
  model::codice codice = nessun_codice;  // its key for authors: model::chiave
  gravita grav = gravita::errore;
  testo_sorgente testo = testo_sorgente::nessuno;
  intervallo riga;                        // the whole row (from its first item to its last)
  intervallo item;                        // the item at fault; empty: the row's first item
  std::optional<std::int64_t> posizione;  // metres from the origin
  std::int64_t cella = -1;                // the cell concerned, where one is
  std::uint8_t occupante = 0;             // what the cell held, for "not free"
  bool ferma_testo = false;               // the build reads no further rows of this text
  // Found by the check past a fault that stops the build: the build itself
  // never reaches it.
  bool oltre = false;
  std::string messaggio;  // one line, without the code
  note_diagnostica note;
  // The bytes past its own line that its row read items from (the lines it
  // swallowed): a diagnostic found there follows from this one.
  intervallo seguito;
  // The diagnostic this one follows from, where the check knows one: its
  // text, its item and its code.
  struct causa_diagnostica {
    testo_sorgente testo = testo_sorgente::nessuno;
    intervallo item;
    model::codice codice = nessun_codice;
    std::size_t riga = 0;  // where its row begins
  };
  std::optional<causa_diagnostica> causa;
};

// What the build read of one text, in flat tables that grow as it reads:
// the items examined where a row may begin (only those that began a row or
// stand first on their line: a text of commas holds millions of items), the
// rows each of them began, and the items each row read, in text order. The
// items of one row follow each other, and the rows' items each other.
// Offsets are 32-bit: a text of 4 GiB or more is not recorded.
struct item_registrato {
  std::uint32_t inizio = 0;     // where it begins (the item without its blanks)
  std::uint32_t lunghezza = 0;  // its bytes, up to 4 GiB - 1 (a longer one is recorded cut there)
  std::int32_t valore =
      0;               // a number as read (no field is wider than 32 bits); 0 when it does not fit
  bool numero = true;  // false: a text item
  bool fuori = false;  // the value does not fit its field: the read fails there

  static item_registrato di(std::size_t inizio, std::size_t fine, std::int64_t valore, bool numero,
                            bool fuori) {
    const std::size_t n = fine - inizio;
    return {static_cast<std::uint32_t>(inizio),
            static_cast<std::uint32_t>(n < UINT32_MAX ? n : UINT32_MAX - 1),
            static_cast<std::int32_t>(valore), numero, fuori};
  }
  intervallo dove() const {
    return {static_cast<std::size_t>(inizio), static_cast<std::size_t>(inizio + lunghezza)};
  }
};
struct riga_registrata {
  std::uint32_t dopo = 0;   // the read position after its last item
  std::uint32_t primo = 0;  // its first item in `item`; its last is before the next row's first
  std::uint32_t esame = 0;  // the item that began it, in `esaminati`
  std::uint8_t genere = 0;  // the row kind, as the table of row kinds numbers it
  bool tronca = false;      // the text ended inside the row
};
struct esame_registrato {
  std::uint32_t inizio = 0;
  std::uint32_t lunghezza = 0;
  std::uint32_t prima = 0;   // the first row it began, in `righe`
  std::uint8_t righe = 0;    // how many it began (at most one per row kind of a section)
  std::uint8_t sezione = 0;  // where it was read: general section, body, train run
  bool trattino = false;     // passed over by the dash rule, never tested
  intervallo dove() const {
    return {static_cast<std::size_t>(inizio), static_cast<std::size_t>(inizio + lunghezza)};
  }
};
struct lettura_registrata {
  // The tables are indexed with 32 bits: a text that would need more is
  // recorded up to there.
  static constexpr std::size_t massimo = UINT32_MAX - 64;
  bool letta = false;     // the build began to read this text
  bool generale = false;  // "[generale]" found
  intervallo item_generale;
  std::size_t fino = 0;  // how far the build read
  std::vector<esame_registrato> esaminati;
  std::vector<riga_registrata> righe;
  std::vector<item_registrato> item;
  static_assert(sizeof(item_registrato) == 16 && sizeof(riga_registrata) == 16 &&
                sizeof(esame_registrato) == 16);
  // The items of row `i`: [primo, fine).
  std::size_t fine_item(std::size_t i) const {
    return i + 1 < righe.size() ? righe[i + 1].primo : item.size();
  }
};
// What the author wrote for an item, in UTF-8, for a message; a long item is
// cut (a row may be megabytes long).
std::string scritto(std::string_view testo, intervallo i);
// A whole number in decimal digits, made on the spot where a message or a
// place in a text is written (`s += cifre(n).testo()`).
struct cifre {
  char c[24];
  std::size_t n;
  explicit cifre(std::int64_t v)
      : n(static_cast<std::size_t>(std::to_chars(c, c + sizeof c, v).ptr - c)) {}
  std::string_view testo() const { return {c, n}; }
};

// What the build records for authors while it compiles: the diagnostics in
// the order the codes arose, the row being compiled, and for each cell the
// row that put its element there. Nothing here is ever read back by the
// build itself.
class registro_diagnostiche {
 public:
  std::vector<diagnostica> voci;
  // The row being compiled: its keyword, and once its values are read the
  // spans of the row and its first value (what a cell's owner records).
  riga_sorgente riga_corrente;
  // The two texts while the compilation reads them (empty afterwards).
  std::string_view linea, treno;
  // Off: nothing is recorded (the builder, which shows no diagnostic).
  bool attivo = true;
  // The check's reading: a row that stops a text is recorded, undone, and
  // the reading goes on with the next row, in the same pass. Off: the
  // faithful compilation, which stops there.
  bool riprendi = false;

  // How far the faithful build reads, as the reading goes on past it.
  bool fermato = false;      // a fault that ends the compilation was met
  bool linea_oltre = false;  // code 15 in the line description: it reads no further rows
  bool treno_oltre = false;  // code 15 in the train run: it reads no further rows
  // After code 15 in the line description, the train run stops at its
  // first signal or slowdown row: where that row starts, and its position.
  std::optional<std::size_t> treno_fermato;
  std::int32_t posizione_fermato = 0;
  // The train run's end step ran, its fills reaching the last cells.
  bool treno_finito = false;
  // The kilometric reference rows that gave slots 81 to 83 their values
  // (after the ordering), for code 2, found at the end of the train run.
  struct riga_progressiva {
    bool letta = false;
    intervallo riga, posizione, valore;  // the row, its position and its kilometric value
  };
  riga_progressiva progressive[3];
  // What the compilers read of each text, for the warnings.
  lettura_registrata lettura_linea, lettura_treno;
  lettura_registrata& lettura(testo_sorgente t) {
    return t == testo_sorgente::linea ? lettura_linea : lettura_treno;
  }
  const lettura_registrata& lettura(testo_sorgente t) const {
    return t == testo_sorgente::linea ? lettura_linea : lettura_treno;
  }

  std::string_view testo(testo_sorgente t) const {
    return t == testo_sorgente::linea   ? linea
           : t == testo_sorgente::treno ? treno
                                        : std::string_view{};
  }

  // Whether a diagnostic at text `t` found now lies past where the build stops.
  bool oltre_il_fermo(testo_sorgente t) const {
    if (!riprendi) return false;
    return fermato || (t == testo_sorgente::linea && linea_oltre) ||
           (t == testo_sorgente::treno && (treno_oltre || treno_fermato));
  }
  // The train run's end step is one the build itself reaches.
  bool fine_raggiunta() const { return !fermato && !treno_fermato; }

  // The cell table now has cells 0 to `d`: the tables kept per cell get
  // their cells at once, none taken or filled, so that they are neither
  // copied (their pages taken again) nor grown cell by cell.
  void dimensiona(std::int64_t d) {
    if (!attivo || d < 0) return;
    const auto n = static_cast<std::size_t>(d) + 1;
    if (proprietari_.size() < n) proprietari_.resize(n, 0);
  }
  // Room for the rows that take cells, reserved once from the texts' size
  // (a row is at least a few bytes), so that the table is not copied as it
  // grows: a large block's pages are only taken as they are written.
  void riserva(std::size_t byte_testi) {
    if (attivo) righe_.reserve(std::min<std::size_t>(byte_testi / 16, std::size_t{1} << 18));
  }
  // The current row put an element into cell `i`.
  void prendi(std::int64_t i) {
    if (!attivo || riga_corrente.testo == testo_sorgente::nessuno) return;
    // Each row is kept once, however many cells it takes.
    if (righe_.empty() || !stessa(righe_.back(), riga_corrente)) righe_.push_back(riga_corrente);
    assegna(i, static_cast<std::uint32_t>(righe_.size()));
  }
  // Cell `i` took its element for the row that owns cell `j` (an automatic
  // code reduction placed for a signal or a slowdown).
  void prendi_come(std::int64_t i, std::int64_t j) {
    if (!attivo || j < 0 || static_cast<std::size_t>(j) >= proprietari_.size()) return;
    if (const std::uint32_t n = proprietari_[static_cast<std::size_t>(j)]; n != 0) assegna(i, n);
  }
  // The row that put the element of cell `i` there, where one did.
  std::optional<riga_sorgente> proprietario(std::int64_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= proprietari_.size()) return std::nullopt;
    const std::uint32_t n = proprietari_[static_cast<std::size_t>(i)];
    if (n == 0 || n > righe_.size()) return std::nullopt;
    return righe_[n - 1];
  }
  // The check's undoing of one row: a mark before it, and back to the mark.
  std::size_t segno() {
    annullo_.clear();
    return 0;
  }
  void annulla() {
    for (auto it = annullo_.rbegin(); it != annullo_.rend(); ++it)
      proprietari_[it->first] = it->second;
    annullo_.clear();
  }

  // The values the fills spread over the cells: for each cell, the row whose
  // value it holds (where that row's keyword starts, in the train run for
  // speed limits and adhesion, in the line description for gradients);
  // none where the cell holds the value before the first row.
  enum class riempimento : std::uint8_t { velocita, aderenza, pendenza };
  // Cells a to b − 1 took their value from the row at `riga`.
  void riempite(riempimento r, std::int64_t a, std::int64_t b, std::optional<std::size_t> riga) {
    if (attivo) riempite_[static_cast<std::size_t>(r)].metti(a, b, riga);
  }
  std::optional<std::size_t> riempita_da(riempimento r, std::int64_t cella) const {
    std::size_t da = 0;
    return riempite_[static_cast<std::size_t>(r)].di(cella, da);
  }
  // The same for cells asked for mostly in order: `da` holds where the last
  // look-up ended, and the search goes on from there (a walk over the runs
  // once for a whole pass in order; a search where it goes back).
  std::optional<std::size_t> riempita_da(riempimento r, std::int64_t cella, std::size_t& da) const {
    return riempite_[static_cast<std::size_t>(r)].di(cella, da);
  }

  // Where a diagnostic goes when nothing is recorded.
  diagnostica scarto;

 private:
  // For each cell, 1 + the index in `righe_` of the row that took it; 0: none.
  std::vector<std::uint32_t> proprietari_;
  std::vector<riga_sorgente> righe_;
  std::vector<std::pair<std::size_t, std::uint32_t>> annullo_;

  static bool stessa(const riga_sorgente& a, const riga_sorgente& b) {
    return a.testo == b.testo && a.riga.inizio == b.riga.inizio && a.riga.fine == b.riga.fine &&
           a.primo.inizio == b.primo.inizio && a.primo.fine == b.primo.fine;
  }
  void assegna(std::int64_t i, std::uint32_t n) {
    if (i < 0) return;
    const auto k = static_cast<std::size_t>(i);
    if (k >= proprietari_.size()) proprietari_.resize(k + 1, 0);
    if (riprendi) annullo_.push_back({k, proprietari_[k]});
    proprietari_[k] = n;
  }
  // One fill's record of which row each cell holds the value of: a fill
  // spreads its values forward, each row's cells right after the cells of
  // the row before, so it is kept as runs.
  contenitori::tratti riempite_[3];
};

}  // namespace model
