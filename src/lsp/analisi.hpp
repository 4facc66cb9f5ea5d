// The analysis the language server keeps of a text: the pair of texts it
// was checked with, the check, and what the features answer from it (each
// feature in a file of its own: diagnostiche, hover, completamento, simboli,
// pieghe, suggerimenti, azioni, anteprima). Each answer is the protocol's JSON.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "checks/controllo.hpp"
#include "lsp/azioni.hpp"
#include "lsp/righe.hpp"
#include "lsp/testo.hpp"

namespace tool::lsp {

// The two texts one check needs: the edited one and its companion.
struct coppia {
  tipo_testo proprio = tipo_testo::nessuno;  // which of the two is edited
  testo_documento linea, treno;
  std::string uri_linea, uri_treno;
  // Set when the companion text was not found: why, for the author.
  std::optional<std::string> mancante;

  const testo_documento& testo() const { return proprio == tipo_testo::linea ? linea : treno; }
  const std::string& uri() const { return proprio == tipo_testo::linea ? uri_linea : uri_treno; }
};

// The check of both texts. A train run without its line description is
// checked beside a line of no items long enough for its rows, so that every
// check that needs nothing of the line still runs.
std::optional<checks::esito_controllo> controlla_coppia(const coppia& c);

// Whether two pairs hold the same texts under the same names: one check
// then serves both (a line description and the train run beside it, each
// edited, are one pair checked once).
bool stessi_testi(const coppia& a, const coppia& b);

// The last analysis of one text with its companion: what hover, outline,
// completion, quick fixes, hints and the preview read.
struct analisi {
  std::optional<std::int64_t> versione;  // of the edited text, when open
  coppia c;
  // The check of the pair, shared with the companion's analysis when it
  // checked the same texts; none when the check could not run.
  std::shared_ptr<const checks::esito_controllo> esito;
  nlohmann::json diagnostiche = nlohmann::json::array();
  std::vector<correzione> correzioni;
  // The picture of the route (scenario/preview's answer), drawn with the
  // check once the editor has asked for it.
  std::optional<nlohmann::json> anteprima;
};

// The analysis of `c`: its check (or `gia`, the check of the same texts
// done for the companion) and the diagnostics of the edited text.
analisi analizza(coppia c, std::optional<std::int64_t> versione, const std::string& url_codici,
                 std::shared_ptr<const checks::esito_controllo> gia = nullptr);

// Text from the build that may carry Windows-1252 bytes, as valid UTF-8.
std::string utf8_sicuro(std::string_view s);

nlohmann::json posizione_lsp(posizione p);
nlohmann::json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine);

}  // namespace tool::lsp
