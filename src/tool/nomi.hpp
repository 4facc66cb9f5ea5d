// What comes from the command line, checked before it names a file and made
// harmless before it is shown: a scenario name or code is a name, never a
// path, and a text shown on the terminal carries no control character.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "model/codepage.hpp"
#include "tool/opzioni.hpp"

namespace tool {

// Why `nome` cannot be a scenario name or code (a part of the file names the
// build writes), or nothing when it can: a path separator, "..", a control
// character or a character no Windows file name may hold is refused, on every
// system alike.
std::optional<std::string> difetto_nome(std::string_view nome);

// The longest file name the package's names may make, in bytes: what the
// file systems allow.
constexpr std::size_t lunghezza_nome_massima = 255;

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
