// The route preview the editor shows beside a text.
#pragma once

#include <nlohmann/json.hpp>

#include "lsp/analisi.hpp"

namespace tool::lsp {

// The picture of the route for an analysis, with its diagnostics marked:
// {"svg", "marks"} (scenario/preview's answer; "svg" null without a cell
// table, "version" when the text is open).
nlohmann::json anteprima_di(const analisi& x);

}  // namespace tool::lsp
