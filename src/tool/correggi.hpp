// `check --fix`: the edits that surely answer the check's diagnostics, made
// in the author's texts in place (or shown as a unified diff), then the
// texts checked again.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "checks/correzioni.hpp"
#include "platform/platform.hpp"
#include "tool/rendering.hpp"

namespace tool {

// The unified diff of `prima` and the same text with the edits `k` made (in
// text order, not overlapping), under the name `nome`, three lines of
// context; the bytes of each line as they are (Windows-1252, CR kept). ""
// when there are no edits.
std::string diff_unificato(std::string_view nome, std::string_view prima,
                           const std::vector<checks::correzione>& k);

struct richiesta_correzione {
  bool prova = false;  // --dry-run: the diff on `out`, nothing written
  bool json = false;   // the report as check --json's document, with "fixed"
  resa r;
};

// Fixes the texts of `t` that `e`, their check, has sure edits for, and
// reports as `check` does on the texts as they are then. The exit status:
// that of the check of the fixed texts, or uscita_errore_file when a fixed
// text cannot be written (a text is either replaced whole or left as it was).
int correggi_testi(platform::file_system& fs, checks::testi_autore& t,
                   const checks::esito_controllo& e, const richiesta_correzione& q,
                   std::ostream& out, std::ostream& err);

}  // namespace tool
