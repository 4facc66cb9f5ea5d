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

// Which of the two scenario texts a diagnostic points into.
enum class testo_sorgente : std::uint8_t { nessuno, linea, treno };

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
  bool ferma_testo = false;  // the build reads no further rows of this text
  std::string messaggio;     // one line, without the code
  std::vector<nota_diagnostica> note;
};

}  // namespace model
