// The authoring tool's exit statuses (one table for both programs, in
// build/uscite.hpp), its one way of refusing a command line, and its usage
// texts with their "Exit status:" lines made from that table.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "build/uscite.hpp"
#include "tool/nomi.hpp"

namespace tool {

using build::uscita_dati;
using build::uscita_ingresso;
using build::uscita_scrittura;
using build::uscita_uso;

// A verb's usage text followed by its "Exit status:" lines, after a blank line.
inline std::string uso_con_uscite(std::string_view uso, std::string_view verbo) {
  return std::string(uso) + "\n" + build::righe_uscita(verbo);
}

// "scenario-tool[ VERB]: MESSAGE (see 'scenario-tool[ VERB] --help')" on
// `err`; gives uscita_uso.
inline int errore_uso(std::ostream& err, std::string_view verbo, std::string_view msg) {
  const std::string chi = verbo.empty() ? "scenario-tool" : "scenario-tool " + std::string(verbo);
  err << chi << ": " << per_terminale(msg) << " (see '" << chi << " --help')\n";
  return uscita_uso;
}

}  // namespace tool
