// The edits that answer diagnostics: what the editor offers as quick fixes,
// what `check --json` carries as "fixes" and what `check --fix` applies.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checks/controllo.hpp"
#include "model/diagnostica.hpp"

namespace checks {

// One edit of a text (Windows-1252 bytes) that answers one diagnostic.
struct correzione {
  std::string titolo;                // what the edit does, for the author (UTF-8)
  std::size_t inizio = 0, fine = 0;  // the bytes replaced
  std::string testo;                 // what goes in their place
};

// The edit that surely answers a diagnostic of `testo`, where there is one:
// the replacement a "did you mean" proposes, the missing "[generale]", a
// value cut to its field set to the field's bound.
std::optional<correzione> correzione_di(const model::diagnostica& d, std::string_view testo);

// The edits `check --fix` makes in the text `s` of `t`, in text order: one
// per diagnostic of that text that has one, except for a diagnostic that
// follows from another (fixing the cause may answer it otherwise) and for
// edits that overlap a different edit (neither is sure). The same edit
// proposed twice is made once.
std::vector<correzione> correzioni_sicure(const esito_controllo& e, model::testo_sorgente s,
                                          std::string_view testo);

// `testo` with the edits made (in text order, not overlapping); every other
// byte stays as it is.
std::string applica_correzioni(std::string_view testo, const std::vector<correzione>& k);

}  // namespace checks
