// Quick fixes: the edits that answer a diagnostic.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "checks/correzioni.hpp"
#include "model/diagnostica.hpp"

namespace tool::lsp {

// A quick fix: the edit of the edited text that answers one diagnostic
// (checks::correzione_di, the edits `check` offers too).
struct correzione : checks::correzione {
  std::size_t diagnostica = 0;  // its index among the published ones
};
std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo);

}  // namespace tool::lsp
