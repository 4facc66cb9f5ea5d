// The verbs of the authoring tool beyond the command line itself.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

#include "build/build.hpp"
#include "build/controllo.hpp"

namespace tool {

struct richiesta_compilazione {
  std::string linea, treno, cartella, nome, codice;  // UTF-8
  bool piano = true;
  bool json = false;
  std::string colore = "auto";
  bool crea_cartella = false;  // make the folder when missing, once the texts are read
  bool nega_avvisi = false;    // --deny-warnings: any warning, and nothing is written
  std::string nota_nomi;       // where the name and code come from, said before the diagnostics
};

// Compiles an author's two texts into the folder and reports the outcome.
int compila_scenario(const richiesta_compilazione& r, std::ostream& out, std::ostream& err);
// The same through a given file system (the native one above).
int compila_scenario(const richiesta_compilazione& r, platform::FileSystem& fs, std::ostream& out,
                     std::ostream& err);

// Reports the diagnostics of a build (stderr) and the files written (stdout).
void riporta_compilazione(const build::esito_controllo& c, const build::testi_autore& t, const build::esito& e,
                          std::ostream& out, std::ostream& err, bool colore);

// `check` and `explain`; -1 when `verbo` is neither.
int verbi_controllo(const std::string& verbo, std::span<const std::string> args, std::ostream& out,
                    std::ostream& err);

// `pack`: a scenario made into its own builder.
int verbo_pack(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// `import`: a line description and a train run from a real track.
int verbo_import(std::span<const std::string> args, std::ostream& out, std::ostream& err);
// `compare`: a line's compiled plan set against a real track.
int verbo_compare(std::span<const std::string> args, std::ostream& out, std::ostream& err);
// `export`: a line's compiled plan on the map.
int verbo_export(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// Verbs added beside the core ones; -1 when `verbo` is none of them.
int verbi_aggiuntivi(const std::string& verbo, std::span<const std::string> args, std::ostream& out,
                     std::ostream& err);

}  // namespace tool
