/*
 * Words the messages of failed placements: a kind's name in a sentence, a position in metres, and
 * the line for a taken or out-of-table cell.
 */
#include "placement/posa.hpp"

#include "model/valori_cella.hpp"

namespace placement {

std::string tipo_di(std::uint8_t elemento) {
  const model::nome_elemento_cella* n = model::nome_elemento(elemento);
  // Unknown kinds read as "item" plus their number.
  return n ? n->con_articolo : "item " + std::to_string(elemento);
}

std::string a_metri(std::int64_t p) { return "at " + std::to_string(p) + " m"; }

esito_posa cella_presa(const model::stato_build& s, model::codice c, std::int64_t cella,
                       const std::string& chi, std::string aiuto) {
  const std::string n = "(cell " + std::to_string(cella) + ")";
  // For example, a signal at 900 m rounds to cell 19, giving "signal at 900 m (cell 19) falls on a
  // cell already taken by …".
  std::string m =
      s.celle.valida(cella)
          ? n + " falls on a cell already taken by " + tipo_di(s.celle.elemento(cella))
          : n + " lies outside the cell table (cells 0 to " + std::to_string(s.celle.D()) + ")";
  return {c, cella, chi + " " + m, std::move(aiuto)};
}

}  // namespace placement
