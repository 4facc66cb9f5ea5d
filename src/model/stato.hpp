// The build state: what the whole run shares, from the start to the end.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/codici.hpp"
#include "model/diagnostica.hpp"
#include "model/percorso.hpp"
#include "model/stazioni.hpp"
#include "model/tracciato.hpp"

namespace model {

// Which of the two scenario texts a reading compiles.
enum class fonte_codice : std::uint8_t { linea, treno };

// What the last code concerns, beyond its position.
struct origine_codice {
  std::int64_t cella = -1;  // the cell the code concerns, where there is one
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

// Spreads one value over cells a to b − 1, those that lie in the table: the
// field takes `valore`, and the record notes the row at `riga` as the one
// each of these cells holds the value of.
inline void riempi_celle(stato_build& s, std::uint8_t cella::*campo, std::uint8_t valore,
                         registro_diagnostiche::riempimento r, std::int64_t a, std::int64_t b,
                         std::optional<std::size_t> riga) {
  const std::span<cella> tratto = s.celle.tratto(a, b);
  if (tratto.empty()) return;
  for (cella& c : tratto) c.*campo = valore;
  const std::int64_t primo = s.celle.indice(tratto.front());
  s.registro.riempite(r, primo, primo + static_cast<std::int64_t>(tratto.size()), riga);
}

// Appends to the record a diagnostic for code `c`, at the row being compiled.
// `codice_errore` and `posizione_errore` are the caller's to set, as before.
diagnostica& registra(stato_build& s, codice c);

// What occupied cell `i` when a code arose, and a note at the row that put it
// there (call it once the diagnostic points at its own row).
void occupante(diagnostica& x, const stato_build& s, std::int64_t i);

}  // namespace model
