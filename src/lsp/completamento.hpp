// Completion of a row's keyword, and the help on a row's items.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/righe.hpp"
#include "lsp/testo.hpp"

namespace tool::lsp {

// Completion items for the row keyword at `p` (none past the keyword).
nlohmann::json completa(tipo_testo t, const testo_documento& d, posizione p, bool snippet);

// Signature help for the row at `p`: its items, the one under the cursor
// active; null off a row.
nlohmann::json firma_riga(tipo_testo t, const testo_documento& d, posizione p);

}  // namespace tool::lsp
