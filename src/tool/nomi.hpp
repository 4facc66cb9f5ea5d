// What comes from the command line, checked before it names a file and made
// harmless before it is shown: a scenario name or code is a name, never a
// path, and a text shown on the terminal carries no control character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tool/opzioni.hpp"

namespace tool {

// Why `nome` cannot be a scenario name or code (a part of the file names the
// build writes), or nothing when it can: a path separator, "..", a control
// character or a character no Windows file name may hold is refused, on every
// system alike.
std::optional<std::string> difetto_nome(std::string_view nome);

// The usage error for --name or --code of `o` when either is not a name.
std::optional<std::string> nomi_non_validi(const opzioni& o);

// `testo` fit to be shown on a terminal: control characters and bytes that
// are not UTF-8 written as \xNN (\u00NN for the C1 controls), the rest as it is.
std::string per_terminale(std::string_view testo);

}  // namespace tool
