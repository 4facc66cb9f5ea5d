// What comes from the command line, checked before it names a file and made
// harmless before it is shown: a scenario name or code is a name, never a
// path, and a text shown on the terminal carries no control character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "build/pacco.hpp"
#include "tool/opzioni.hpp"

namespace tool {

// Why a scenario name or code cannot be one (the builder checks a packed
// scenario's the same way).
using build::difetto_nome;

// The usage error for --name or --code of `o` when either is not a name.
std::optional<std::string> nomi_non_validi(const opzioni& o);

// `testo` fit to be shown on a terminal: control characters and bytes that
// are not UTF-8 written as \xNN (\u00NN for the C1 controls), the rest as it is.
std::string per_terminale(std::string_view testo);

}  // namespace tool
