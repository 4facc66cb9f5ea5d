// How a diagnostic is presented to an author, the same in the terminal, in
// JSON and in the editor: the words for its severity and its notes, how
// many of one text are shown and the note that counts the rest, and the
// diagnostic it follows from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/diagnostica.hpp"

namespace checks {

// "error", "warning", "note".
std::string_view nome_gravita(model::gravita g);
// The severity as the editor protocol numbers it: 1 error, 2 warning, 3 note.
int numero_gravita(model::gravita g);
// "help" for a note that says what to do, "note" for the others.
std::string_view nome_nota(const model::nota_diagnostica& n);

// At most this many diagnostics of one text are shown (and put into JSON,
// and published to the editor); one note then says how many more there
// are. A text of a million faulty rows gives a report a person can read, in
// bounded time and memory.
constexpr std::size_t diagnostiche_per_testo = 2000;

// Those of `v` that are shown: the first `diagnostiche_per_testo` of each
// text, in order. `omesse` gets, for the line description and the train run
// (indices 1 and 2, as testo_sorgente), and for those of no text (0), how
// many are left out.
std::vector<const model::diagnostica*> da_mostrare(const std::vector<model::diagnostica>& v,
                                                   std::size_t (&omesse)[3]);
// The note that says how many diagnostics of a text are left out ("of
// FILE" when `file` is not empty).
std::string nota_omesse(std::size_t n, const std::string& file);

// The diagnostic one follows from: in which text, at which item, and its
// code's key.
struct rimando_causa {
  model::testo_sorgente testo = model::testo_sorgente::nessuno;
  model::intervallo item;
  std::string_view chiave;
};
std::optional<rimando_causa> causa_di(const model::diagnostica& d);
// "the cause: W6", as the editor labels the place of the cause.
std::string etichetta_causa(const rimando_causa& r);

}  // namespace checks
