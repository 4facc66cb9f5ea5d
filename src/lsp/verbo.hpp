// `scenario-tool lsp`: the language server for the scenario texts on
// standard input and output (the verb itself is named in tool/verbi.hpp).
#pragma once

#include <chrono>
#include <iosfwd>

namespace tool {

// The server on any pair of streams, checking a text `ritardo` after its last
// change; returns the exit status. With `termina` the process ends there and
// then, without waiting for a check still running.
int servi_lsp(std::istream& in, std::ostream& out, std::chrono::milliseconds ritardo,
              bool termina = false);

}  // namespace tool
