// Folding ranges: one per section.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/righe.hpp"
#include "lsp/testo.hpp"

namespace tool::lsp {

// One folding range per section, from its header to its last line with content.
nlohmann::json pieghe(tipo_testo t, const testo_documento& d);

}  // namespace tool::lsp
