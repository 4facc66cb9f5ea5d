/*
 * Turns diagnostics into what an author sees: words and editor numbers for severities and notes,
 * which diagnostics of each text are shown under the per-text cap, the note that counts the rest,
 * and a pointer to a diagnostic's cause. `da_mostrare` fills the omitted counts that `nota_omesse`
 * then words.
 */
#include "checks/presentazione.hpp"

#include <algorithm>

#include "model/codici.hpp"

namespace checks {

std::string_view nome_gravita(model::gravita g) {
  return g == model::gravita::errore ? "error" : g == model::gravita::avviso ? "warning" : "note";
}

int numero_gravita(model::gravita g) {
  return g == model::gravita::errore ? 1 : g == model::gravita::avviso ? 2 : 3;
}

std::string_view nome_nota(const model::nota_diagnostica& n) { return n.aiuto ? "help" : "note"; }

std::vector<const model::diagnostica*> da_mostrare(const std::vector<model::diagnostica>& v,
                                                   std::size_t (&omesse)[3]) {
  std::size_t visti[3] = {0, 0, 0};
  omesse[0] = omesse[1] = omesse[2] = 0;
  std::vector<const model::diagnostica*> scelte;
  // Reserves no more than three texts can show, however long `v` is.
  scelte.reserve(std::min(v.size(), 3 * diagnostiche_per_testo));
  for (const model::diagnostica& d : v) {
    // Any text numbered above 2 is counted in slot 2, with the train run.
    const auto k = std::min<std::size_t>(static_cast<std::size_t>(d.testo), 2);
    if (visti[k] < diagnostiche_per_testo) {
      ++visti[k];
      scelte.push_back(&d);
    } else {
      ++omesse[k];
    }
  }
  return scelte;
}

// For example, n = 1 and "a.txt" give "1 more diagnostic of a.txt not shown: at most 2000 of one
// text are".
std::string nota_omesse(std::size_t n, const std::string& file) {
  return std::to_string(n) + " more diagnostic" + (n == 1 ? "" : "s") +
         (file.empty() ? "" : " of " + file) + " not shown: at most " +
         std::to_string(diagnostiche_per_testo) + " of one text are";
}

std::optional<rimando_causa> causa_di(const model::diagnostica& d) {
  // A diagnostic that follows from no other has no cause to point to.
  if (!d.causa) return std::nullopt;
  return rimando_causa{d.causa->testo, d.causa->item, model::chiave(d.causa->codice)};
}

std::string etichetta_causa(const rimando_causa& r) {
  return "the cause: " + std::string(r.chiave);
}

}  // namespace checks
