// The rows of the two scenario texts as an editor sees them: which text a
// file is, which kind of row a line holds (by the compilers' own keyword
// tests), its items and where they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reader/generi.hpp"

namespace tool::lsp {

enum class tipo_testo { nessuno, linea, treno };

// The text a file holds: by its name ("*_linea.txt", "*-.txt"), then by the
// editor's language, then by its content.
tipo_testo riconosci(std::string_view nome_file, std::string_view lingua, std::string_view byte);

using reader::regola_cella;

// A row kind as the editor offers it, from the table of row kinds (a curve
// is offered as its two sides).
struct tipo_riga {
  std::string_view parola;  // the keyword as the embedded texts write it
  tipo_testo testo;
  std::string_view nome;     // what the row is, for authors
  std::string_view campi;    // the names of the items after the keyword
  std::string_view modello;  // snippet of the items after the keyword
  regola_cella cella;
  reader::genere g;  // its kind, and so the compilers' keyword test
};

std::span<const tipo_riga> tipi_riga();

// An item of a row: its text without the blanks around it, and its place
// in the line.
struct item_riga {
  std::string testo;
  std::size_t inizio = 0, fine = 0;  // byte columns in the line
};

struct riga_analizzata {
  std::vector<item_riga> item;            // split at commas
  const tipo_riga* tipo = nullptr;        // the first kind whose test the keyword passes
  bool sezione = false;                   // a header such as "[stazioni]"
  std::optional<std::int64_t> posizione;  // the first number, for positioned rows (32-bit)
};

// The row on one line of a text of kind `testo` (the line without its end).
riga_analizzata analizza_riga(std::string_view riga, tipo_testo testo);

// The rows of the compilers' tests that a keyword passes, in their order.
std::vector<const tipo_riga*> tipi_di(std::string_view chiave, tipo_testo testo);

}  // namespace tool::lsp
