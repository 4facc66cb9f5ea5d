// Diagnostics: the check's, of the edited text, as the editor shows them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "lsp/analisi.hpp"
#include "model/diagnostica.hpp"

namespace tool::lsp {

// The diagnostics of the edited text: the value of `diagnostics` in
// textDocument/publishDiagnostics; at most checks::diagnostiche_per_testo of
// them, then a note of how many more there are. `url_codici`, when not empty, is the
// address of the codes' explanations (an anchor per code is appended).
// The quick fixes go to `correzioni` when given.
nlohmann::json diagnostiche_lsp(const coppia& c, const checks::esito_controllo* e,
                                const std::string& url_codici = {},
                                std::vector<correzione>* correzioni = nullptr);

// One diagnostic as the editor's protocol has it, at bytes [a, b) of `t`.
nlohmann::json voce_lsp(const testo_documento& t, std::size_t a, std::size_t b, model::gravita g,
                        std::string messaggio);
// The code's key into `j`, with the address of its explanation when
// `url_codici` is not empty.
void codice_lsp(nlohmann::json& j, model::codice k, const std::string& url_codici);

// The notification that publishes `diagnostiche` for `uri` (with the
// version of the text they are of, when it is open).
nlohmann::json notifica_diagnostiche(const std::string& uri, std::optional<std::int64_t> versione,
                                     nlohmann::json diagnostiche);

}  // namespace tool::lsp
