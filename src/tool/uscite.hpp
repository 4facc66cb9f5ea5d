// The authoring tool's own exit statuses, beside those of the build it shares
// with the builder (build::stato_uscita: 0 to 3, and 71), and its one way of
// refusing a command line.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "tool/nomi.hpp"

namespace tool {

enum stato_uscita : int {
  uscita_uso = 64,        // bad command line
  uscita_dati = 65,       // a file read does not have its layout
  uscita_ingresso = 66,   // an input cannot be opened or read
  uscita_scrittura = 73,  // a file the tool makes (not the package) cannot be written
};

// "scenario-tool[ VERB]: MESSAGE (see 'scenario-tool[ VERB] --help')" on
// `err`; gives uscita_uso.
inline int errore_uso(std::ostream& err, std::string_view verbo, std::string_view msg) {
  const std::string chi = verbo.empty() ? "scenario-tool" : "scenario-tool " + std::string(verbo);
  err << chi << ": " << per_terminale(msg) << " (see '" << chi << " --help')\n";
  return uscita_uso;
}

}  // namespace tool
