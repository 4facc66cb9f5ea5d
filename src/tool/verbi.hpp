// The verbs of the authoring tool beyond the command line itself.
#pragma once

#include <chrono>
#include <iosfwd>
#include <span>
#include <string>

#include "build/build.hpp"
#include "checks/controllo.hpp"
#include "tool/json.hpp"
#include "tool/rendering.hpp"

namespace tool {

struct richiesta_compilazione {
  std::string linea, treno, cartella, nome, codice;  // UTF-8
  bool piano = true;
  bool json = false;
  std::string colore = "auto";
  bool crea_cartella = false;  // make the folder when missing, once the texts are read
  bool nega_avvisi = false;    // --deny-warnings: any warning, and nothing is written
  std::string nota_nomi;       // where the name and code come from, said before the diagnostics
  std::chrono::milliseconds attesa =
      build::attesa_predefinita;  // --wait: for another run in the folder
};

struct opzioni;
// The scenario's name and code for `compile` and `pack`: the options, else
// the texts' names (r.linea, r.treno) when they follow the builder's naming,
// else the embedded scenario's; where they come from is put in r.nota_nomi.
void scegli_nomi(const opzioni& o, richiesta_compilazione& r);

// Compiles an author's two texts into the folder and reports the outcome.
int compila_scenario(const richiesta_compilazione& r, std::ostream& out, std::ostream& err);
// The same through a given file system (the native one above).
int compila_scenario(const richiesta_compilazione& r, platform::file_system& fs, std::ostream& out,
                     std::ostream& err);

// Reports the diagnostics of a build (stderr) and the files written (stdout).
void riporta_compilazione(const checks::esito_controllo& c, const checks::testi_autore& t,
                          const build::esito& e, std::ostream& out, std::ostream& err, bool colore);

// The document `check --json` prints: the diagnostics, how many errors and
// warnings, and the input that could not be read when there is one.
json documento_check(json diagnostiche, int errori, int avvisi,
                     const platform::errore_file* problema);

// What `check` reports of `e`, the check of `t`: the document on `out` with
// `in_json` (and `aggiunte`'s members in it), or the diagnostics on `err`, and
// for a clean check one line saying so. Gives check's exit status.
int riporta_controllo(const checks::esito_controllo& e, const checks::testi_autore& t, bool in_json,
                      const resa& r, std::ostream& out, std::ostream& err,
                      const json& aggiunte = json::object());

// `check` and `explain`; -1 when `verbo` is neither.
int verbi_controllo(const std::string& verbo, std::span<const std::string> args, std::ostream& out,
                    std::ostream& err);

// `pack`: a scenario made into its own builder.
int verbo_pack(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// `card`: the timetable card written from the train run.
int verbo_card(std::span<const std::string> args, std::ostream& out, std::ostream& err);

// `lsp`: the language server on standard input and output. The server lives
// in src/lsp/ (verbo.cpp), over the tool's pieces it uses; the verb table
// names it here so that the tool includes nothing of it.
int verbo_lsp(std::span<const std::string> args, std::ostream& out, std::ostream& err);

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
