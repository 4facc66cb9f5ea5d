// A problem found in a scenario, recorded where it arises: which text, the
// byte range of the row and of the item at fault, and what the build knows
// about it (position, cell, what occupies the cell and which row put it
// there). Recording one never changes a table: the package's bytes are the
// same with or without them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace model {

enum class gravita : std::uint8_t { errore, avviso, nota };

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
// own (for instance the row that already took a cell).
struct nota_diagnostica {
  bool aiuto = false;  // "help:" rather than "note:"
  std::string testo;
  testo_sorgente dove = testo_sorgente::nessuno;
  intervallo item;     // where it points, when `dove` names a text
};

// A row of one text: where it starts (its first item).
struct riga_sorgente {
  testo_sorgente testo = testo_sorgente::nessuno;
  std::size_t offset = 0;
};

struct diagnostica {
  std::string codice;  // the key in the codes table: "16", "W4"
  gravita grav = gravita::errore;
  testo_sorgente testo = testo_sorgente::nessuno;
  intervallo riga;     // the whole row (from its first item to its last)
  intervallo item;     // the item at fault; empty: the row's first item
  std::optional<std::int64_t> posizione;  // metres from the origin
  std::int64_t cella = -1;                // the cell concerned, where one is
  std::uint8_t occupante = 0;             // what the cell held, for "not free"
  std::optional<std::size_t> riga_occupante;  // offset of the row that put it there
  testo_sorgente testo_occupante = testo_sorgente::nessuno;  // the text that row is in
  bool ferma_testo = false;  // the build reads no further rows of this text
  std::string messaggio;     // one line, without the code
  std::vector<nota_diagnostica> note;
  // A row known only by where it starts (the validation pass and the
  // reserved-place check): the build points `riga` and `item` at it, and at
  // its first value, once the text can be read again.
  std::optional<riga_sorgente> da_puntare;
};

// What the build records for authors while it compiles: the diagnostics in
// the order the codes arose, the row being compiled, and for each cell the
// row that put its element there. Nothing here is ever read back by the
// build itself.
class registro_diagnostiche {
 public:
  std::vector<diagnostica> voci;
  riga_sorgente riga_corrente;
  // The two texts while the compilation reads them (empty afterwards).
  std::string_view linea, treno;
  // The kilometric reference rows as read, for a code found at the end.
  struct riga_progressiva {
    std::size_t offset;
    std::int32_t valore1, valore2;
  };
  std::vector<riga_progressiva> progressive;

  std::string_view testo(testo_sorgente t) const {
    return t == testo_sorgente::linea ? linea : t == testo_sorgente::treno ? treno : std::string_view{};
  }

  // The current row put an element into cell `i`.
  void prendi(std::int64_t i) { prendi(i, riga_corrente); }
  void prendi(std::int64_t i, riga_sorgente r) {
    if (i < 0 || r.testo == testo_sorgente::nessuno) return;
    const auto k = static_cast<std::size_t>(i);
    if (k >= proprietari_.size()) proprietari_.resize(k + 1);
    proprietari_[k] = r;
  }
  // The row that put the element of cell `i` there, where one did.
  std::optional<riga_sorgente> proprietario(std::int64_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= proprietari_.size()) return std::nullopt;
    const riga_sorgente& r = proprietari_[static_cast<std::size_t>(i)];
    if (r.testo == testo_sorgente::nessuno) return std::nullopt;
    return r;
  }

 private:
  std::vector<riga_sorgente> proprietari_;
};

}  // namespace model
