// The outline of a text: sections, stations and signs.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "lsp/righe.hpp"
#include "lsp/testo.hpp"

namespace tool::lsp {

// Sections, stations and signs as an outline: DocumentSymbol[] when
// `gerarchia`, otherwise SymbolInformation[].
nlohmann::json simboli(tipo_testo t, const testo_documento& d, const std::string& uri,
                       bool gerarchia);

}  // namespace tool::lsp
