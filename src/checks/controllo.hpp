// Checking a scenario for its author: every error and warning of both texts
// in one run, each at its row, without writing anything. The check is the
// compilation itself in its check mode: at a row that stops a text it
// records the diagnostic, undoes what the row did and goes on with the next
// row, in the same pass. Up to the first such row it is the faithful build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "build/nomi_file.hpp"
#include "model/diagnostica.hpp"
#include "model/stato.hpp"
#include "reader/compila.hpp"
#include "reader/linee.hpp"

namespace checks {

// The two texts as the author wrote them (Windows-1252 bytes), with the
// names to show for them.
struct testi_autore {
  std::string nome_linea, nome_treno;  // as given on the command line (UTF-8)
  reader::testo_scenario linea, treno;
  std::string nome = std::string(build::nome_predefinito),
              codice = std::string(build::codice_predefinito);  // Windows-1252
  std::int32_t flag_tracciato = 1;
  // The timetable card, when one is set against the train run.
  std::string nome_scheda = {}, scheda = {};

  // The lines of a text, found the first time they are asked for (the texts
  // are not changed afterwards).
  const reader::linee_testo& linee(model::testo_sorgente s) const;
  mutable std::shared_ptr<const reader::linee_testo> linee_linea = nullptr, linee_treno = nullptr,
                                                     linee_scheda = nullptr;
};

struct esito_controllo {
  std::vector<model::diagnostica> diagnostiche;  // in the order of the texts
  int errori = 0;
  int avvisi = 0;
  model::stato_build stato;  // the state the compilation left
  std::int32_t fermo = 0;    // 1250 or 1251 when the build stopped there
};

esito_controllo controlla(const testi_autore& t);
// The same, the texts lent to the compilation and given back, not copied.
esito_controllo controlla(testi_autore& t);

// The diagnostics a compilation of these texts recorded as it ran (`compilato`
// and `fermo` as `compila` left them), completed, with the warnings: what
// `compile` reports of the faithful build it wrote from, in the same pass.
esito_controllo controlla_compilato(const testi_autore& t, model::stato_build compilato,
                                    std::int32_t fermo);

// Ties each diagnostic that follows from another to it (`causa`, and a note
// "follows from line N (Wk)"): one found within the lines a row read on into
// (its `seguito`: W5's row too short, W16's row of semicolons), and the
// timetable card's differences when the train run has no "[generale]" (W6),
// and the train run's rows past the route's end when most of them are (W21,
// then told first in its text). Diagnostics already tied are left as they are.
void collega_cause(std::vector<model::diagnostica>& v, const testi_autore& t);

// 1-based line and column (in bytes) of `offset` in a text; CR LF, LF and CR
// each end a line.
struct linea_colonna {
  int riga = 1;
  int colonna = 1;
};
// Looked up in the text's lines, found once (`linee`, of `testo`).
linea_colonna posizione_in(std::string_view testo, const reader::linee_testo& linee,
                           std::size_t offset);
// The same for a single offset: the lines are found for it alone.
linea_colonna posizione_in(std::string_view testo, std::size_t offset);

}  // namespace checks
