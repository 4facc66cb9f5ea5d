// The build state: what the whole run shares, from the start to the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "model/codici.hpp"
#include "model/diagnostica.hpp"
#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "model/tracciato.hpp"

namespace model {

// Which text or pass recorded the last code, and where: the byte offset of
// the row's first item in that text. Authors' tools turn it into a line.
enum class fonte_codice : std::uint8_t { nessuna, linea, treno, validazione, codici_gara };

struct origine_codice {
  fonte_codice fonte = fonte_codice::nessuna;
  std::size_t offset = 0;   // start of the row's keyword item in its text
  std::int64_t cella = -1;  // the cell the code concerns, where there is one
  // A code the line description left stops the train run at its first
  // signal or slowdown row: the offset of that row in the train run.
  std::optional<std::size_t> fermato_treno;
};

struct stato_build {
  std::string nome_scenario;    // Windows-1252 bytes
  std::string codice_scenario;  // Windows-1252 bytes
  std::int32_t flag_tracciato = 1;
  std::int32_t codice_errore = 0;
  std::int32_t posizione_errore = 0;
  tabella_stazioni tabella;
  percorso celle;
  tracciato piano;
  // Where the plan's points go as they are computed (the plan file being
  // written); none: they are computed and dropped.
  destinazione_piano* uscita_piano = nullptr;
  origine_codice origine;
  registro_diagnostiche registro;  // for authors' tools; never changes a table
};

// Appends to the record a diagnostic for code `c`, at the row being compiled.
// `codice_errore` and `posizione_errore` are the caller's to set, as before.
diagnostica& registra(stato_build& s, codice c);

// What occupied cell `i` when a code arose, and a note at the row that put it
// there (call it once the diagnostic points at its own row).
void occupante(diagnostica& x, const stato_build& s, std::int64_t i);

}  // namespace model
