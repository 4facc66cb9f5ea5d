// What the editor shows of a scenario text: the check's diagnostics at their
// items, what the build makes of a row, the keywords to complete and the
// outline. Each answer is the protocol's JSON.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "checks/controllo.hpp"
#include "checks/correzioni.hpp"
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

// A quick fix: the edit of the edited text that answers one diagnostic
// (checks::correzione_di, the edits `check` offers too).
struct correzione : checks::correzione {
  std::size_t diagnostica = 0;  // its index among the published ones
};
std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo);

// At most this many diagnostics are published for one text; a note then
// says how many more there are.
constexpr std::size_t diagnostiche_massime = 2000;

// The diagnostics of the edited text: the value of `diagnostics` in
// textDocument/publishDiagnostics. `url_codici`, when not empty, is the
// address of the codes' explanations (an anchor per code is appended).
// The quick fixes go to `correzioni` when given.
nlohmann::json diagnostiche_lsp(const coppia& c, const checks::esito_controllo* e,
                                const std::string& url_codici = {},
                                std::vector<correzione>* correzioni = nullptr);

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

// The picture of the route for an analysis, with its diagnostics marked:
// {"svg", "marks"} (scenario/preview's answer; "svg" null without a cell
// table, "version" when the text is open).
nlohmann::json anteprima_di(const analisi& x);

// The analysis of `c`: its check (or `gia`, the check of the same texts
// done for the companion) and the diagnostics of the edited text.
analisi analizza(coppia c, std::optional<std::int64_t> versione, const std::string& url_codici,
                 std::shared_ptr<const checks::esito_controllo> gia = nullptr);

// The hover for the row at `p` of `d`, a text of kind `t`, or null. With
// `a`, the last analysis of that very text, it tells what the build made of
// the row; without, what the row itself says.
nlohmann::json hover_riga(tipo_testo t, const testo_documento& d, posizione p, const analisi* a);

// Signature help for the row at `p`: its items, the one under the cursor
// active; null off a row.
nlohmann::json firma_riga(tipo_testo t, const testo_documento& d, posizione p);

// The kilometre post of each positioned row in lines [da, a), as inlay hints.
nlohmann::json suggerimenti_km(const analisi& a, const testo_documento& d, std::size_t da,
                               std::size_t a_riga);

// One folding range per section, from its header to its last line with content.
nlohmann::json pieghe(tipo_testo t, const testo_documento& d);

// Completion items for the row keyword at `p` (none past the keyword).
nlohmann::json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet);

// Sections, stations and signs as an outline: DocumentSymbol[] when
// `gerarchia`, otherwise SymbolInformation[].
nlohmann::json simboli(tipo_testo t, const testo_documento& d, const std::string& uri,
                       bool gerarchia);

// Text from the build that may carry Windows-1252 bytes, as valid UTF-8.
std::string utf8_sicuro(std::string_view s);

nlohmann::json intervallo_lsp(const testo_documento& d, std::size_t inizio, std::size_t fine);

}  // namespace tool::lsp
