// Diagnostics: the check's, of the edited text, as the editor shows them.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "lsp/analisi.hpp"

namespace tool::lsp {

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

}  // namespace tool::lsp
