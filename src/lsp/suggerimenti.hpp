// Inlay hints: kilometre posts.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>

#include "lsp/analisi.hpp"

namespace tool::lsp {

// The kilometre post of each positioned row in lines [da, a), as inlay hints.
nlohmann::json suggerimenti_km(const analisi& a, const testo_documento& d, std::size_t da,
                               std::size_t a_riga);

}  // namespace tool::lsp
