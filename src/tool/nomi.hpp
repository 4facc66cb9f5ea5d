// What comes from the command line, checked before it names a file and made
// harmless before it is shown: a scenario name or code is a name, never a
// path, and a text shown on the terminal carries no control character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "build/pacco.hpp"
#include "model/codepage.hpp"
#include "tool/opzioni.hpp"

namespace tool {

// Why a scenario name or code cannot be one (the builder checks a packed
// scenario's the same way).
using build::difetto_nome;

// Why `nome` cannot be written in the package's code page (Windows-1252), or
// nothing when it can.
std::optional<std::string> fuori_dal_code_page(std::string_view nome);

// The usage error for --name or --code of `o` when either is not a name, or
// has a character Windows-1252 lacks; and, for a run that writes the package
// (`scrive`), when the longest file name they make is beyond the limit.
std::optional<std::string> nomi_non_validi(const opzioni& o, bool scrive);

// `testo` fit to be shown on a terminal (model/codepage.hpp).
using model::per_terminale;

}  // namespace tool
