// Hover: what a row is, and what the build made of it.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/analisi.hpp"

namespace tool::lsp {

// The hover for the row at `p` of `d`, a text of kind `t`, or null. With
// `a`, the last analysis of that very text, it tells what the build made of
// the row; without, what the row itself says.
nlohmann::json hover_riga(tipo_testo t, const testo_documento& d, posizione p, const analisi* a);

}  // namespace tool::lsp
