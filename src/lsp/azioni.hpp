// Quick fixes: the edits that answer a diagnostic.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/diagnostica.hpp"

namespace tool::lsp {

// A quick fix: one edit of the edited text (Windows-1252 bytes) that answers
// one diagnostic.
struct correzione {
  std::string titolo;
  std::size_t inizio = 0, fine = 0;  // the bytes replaced
  std::string testo;
  std::size_t diagnostica = 0;  // its index among the published ones
};

// The edit that surely answers a diagnostic, where there is one: the
// replacement a "did you mean" proposes, the missing "[generale]", a value
// cut to its field set to the field's bound.
std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo);

}  // namespace tool::lsp
