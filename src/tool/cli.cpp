/*
 * Parses the scenario-tool command line and runs a verb. esegui guards the whole run against
 * running out of memory, and esegui_verbo picks the verb from the first argument and passes it the
 * rest. build, example and compile are handled here; any other verb goes to verbi_aggiuntivi,
 * whose non-negative result is taken as the exit status. build and example share solo_cartella,
 * which reads --out and --wait (and --force for build) and creates the folder before any work.
 * compile gathers its options into a richiesta_compilazione, with scegli_nomi choosing name and
 * code, and hands it to compila_scenario.
 */
#include "tool/cli.hpp"

#include <new>
#include <optional>
#include <ostream>

#include "build/build.hpp"
#include "model/versione.hpp"
#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/pacchetti.hpp"
#include "tool/rendering.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

// Printed to err with uscita_uso when no command is given, and to out with status 0 when help is
// asked for.
constexpr std::string_view uso_generale =
    "usage: scenario-tool <command> [options]\n"
    "\n"
    "commands:\n"
    "  build     write the embedded scenario into a folder and build it there\n"
    "  example   write the embedded scenario's texts and documents into a folder\n"
    "  compile   compile a line description and a train run into the three binary files\n"
    "  check     report every error and warning of a line description and a train run\n"
    "  explain   explain a diagnostic code\n"
    "  dump      decode a record (.sim), cell (.dat) or plan (_linea.dat) file\n"
    "  plot      draw a compiled scenario as an SVG picture\n"
    "  lsp       language server for editors, on standard input and output\n"
    "  pack      make a scenario into its own one-shot builder, for Linux or Windows\n"
    "  card      write the timetable card from a train run\n"
    "  import    build a line description and a train run from a GPS track or a map's line\n"
    "  compare   measure how far a line description's plan lies from a real track\n"
    "  export    write a line description's plan on the map (GeoJSON, GPX, KML)\n"
    "  version   print the version (also --version)\n"
    "\n"
    "Run 'scenario-tool <command> --help' for a command's options.\n";

constexpr std::string_view uso_build =
    "usage: scenario-tool build --out DIR [--force] [--wait SECONDS]\n"
    "\n"
    "Writes the embedded scenario's texts and documents into DIR, compiles the texts\n"
    "(deleting them, as the builder does) and writes the three binary files there.\n"
    "A text or document already in DIR that differs from the embedded one (edited\n"
    "after 'example') is not replaced, and nothing is written, unless --force is given.\n"
    "  --wait SECONDS  wait at most this long (default 30) for another run in DIR\n";

constexpr std::string_view uso_example =
    "usage: scenario-tool example --out DIR [--wait SECONDS]\n"
    "\n"
    "Writes the embedded scenario's line description, train run and driver documents\n"
    "into DIR, exactly as the builder writes them: a starting point for authors.\n"
    "  --wait SECONDS  wait at most this long (default 30) for another run in DIR\n";

constexpr std::string_view uso_compile =
    "usage: scenario-tool compile --line FILE --run FILE --out DIR [--name TEXT] [--code TEXT]\n"
    "                             [--no-plan] [--deny-warnings] [--json] [--color "
    "auto|always|never]\n"
    "                             [--wait SECONDS]\n"
    "\n"
    "Compiles a line description and a train run (never deleting them), validates the\n"
    "cells, stores the competition codes and writes the three binary files into DIR.\n"
    "  --name TEXT   scenario name (default: NAME when the texts are named NAME_linea.txt\n"
    "                and NAME_CODE-.txt, else \"LORVENA-CASTIRO \", trailing blank included)\n"
    "  --code TEXT   scenario code (default: CODE from the texts' names, else \"R47093\")\n"
    "  --no-plan     do not build the plan nor write the plan file\n"
    "  --deny-warnings  write nothing, and exit 1, when there is any warning\n"
    "  --json        print one JSON object with the outcome on stdout\n"
    "  --color WHEN  colour the diagnostics: auto, always or never\n"
    "  --wait SECONDS  wait at most this long (default 30) for another run in DIR\n"
    "\n"
    "--name and --code are names, not paths: no '/', '\\', '..', control characters\n"
    "or characters a Windows file name may not hold.\n";

// Reports a failed build step and returns the exit status the esito already carries, so callers
// can return it directly.
int riporta_errore_file(const build::esito& e, std::ostream& err) {
  riporta_errore(err, e);
  return e.uscita;
}

// The options of a verb that takes only --out DIR. Returns the exit status
// when the verb is done already: help shown, bad usage, folder not made.
std::optional<int> solo_cartella(std::span<const std::string> args, const std::string& verbo,
                                 std::string_view uso, platform::file_system& fs, std::ostream& out,
                                 std::ostream& err, std::string& dir,
                                 std::chrono::milliseconds& attesa, bool* forza = nullptr) {
  // --force is a known option only when forza is given. example passes no forza, so --force makes
  // analizza report an error there.
  opzioni o = forza ? analizza(args, {"--out", "--wait"}, {"--force", "--help", "-h"})
                    : analizza(args, {"--out", "--wait"}, {"--help", "-h"});
  // forza is set before any early return, but callers read it only when solo_cartella returns no
  // status.
  if (forza) *forza = o.ha("--force");
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso, verbo), 0;
  if (!o.errore.empty()) return errore_uso(err, verbo, o.errore);
  if (!o.valore("--out")) return errore_uso(err, verbo, "missing --out DIR");
  if (auto difetto = leggi_attesa(o, attesa)) return errore_uso(err, verbo, *difetto);
  dir = *o.valore("--out");
  platform::errore_file e;
  // The folder is made before the verb does anything; if that fails, the verb ends with
  // uscita_errore_file and nothing more is tried.
  if (fs.crea_cartella(dir, e)) return std::nullopt;
  riporta_errore(err, e);
  return build::uscita_errore_file;
}

int verbo_build(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  auto fs = platform::file_system_nativo();
  std::string dir;
  bool forza = false;
  std::chrono::milliseconds attesa;
  if (auto fatto = solo_cartella(args, "build", uso_build, *fs, out, err, dir, attesa, &forza))
    return *fatto;
  finestra_console finestra(&err);
  build::ambiente amb{*fs, finestra, dir};
  amb.attesa = attesa;
  // Without --force the build keeps the texts in the folder intact; the usage text says an edited
  // text or document then stops anything from being written.
  amb.testi_intatti = !forza;
  amb.in_attesa = avviso_attesa(dir, err);
  amb.avviso = avviso_riordino(dir, err);
  model::stato_build s;
  build::esito e = build::form_load(s, amb, false);
  // A file error ends the verb with its own status, and no diagnostics are reported.
  if (e.errore) return riporta_errore_file(e, err);
  // The diagnostics point into the texts the build compiled.
  build::nomi_file n = build::nomi(build::nome_predefinito, build::codice_predefinito);
  checks::testi_autore t{n.linea_txt, n.treno_txt, std::move(e.testi.linea),
                         std::move(e.testi.treno)};
  const bool colore = usa_colore(scelta_colore::automatico, stderr_terminale());
  riporta_compilazione(checks::controlla_compilato(t, std::move(s), e.fermo), t, e, out, err,
                       colore);
  // The exit status is the build's own, whatever the report printed.
  return e.uscita;
}

int verbo_example(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  auto fs = platform::file_system_nativo();
  std::string dir;
  std::chrono::milliseconds attesa;
  if (auto fatto = solo_cartella(args, "example", uso_example, *fs, out, err, dir, attesa))
    return *fatto;
  finestra_console finestra(&err);
  build::ambiente amb{*fs, finestra, dir};
  amb.attesa = attesa;
  amb.in_attesa = avviso_attesa(dir, err);
  amb.avviso = avviso_riordino(dir, err);
  build::esito e;
  // blocco stays in scope until the function returns, so it is held while scrivi_scenario writes
  // into the folder.
  auto blocco = build::blocca_cartella(amb, e);
  if (!blocco) return riporta_errore_file(e, err);
  if (!build::scrivi_scenario(amb, build::nome_predefinito, build::codice_predefinito, e))
    return riporta_errore_file(e, err);
  return build::uscita_ok;
}

}  // namespace

// With both --name and --code given, no note is made. Otherwise any missing value comes from the
// texts' names, or else stays the embedded default. The note says which values were chosen and
// why: for example, with only --code given and a name N found in the texts, it reads 'scenario
// name "N", from the texts' names'.
void scegli_nomi(const opzioni& o, richiesta_compilazione& r) {
  const auto nome = o.valore("--name"), codice = o.valore("--code");
  // The defaults are set first, so they stand when the texts' names give nothing.
  r.nome = nome.value_or(std::string(build::nome_predefinito));
  r.codice = codice.value_or(std::string(build::codice_predefinito));
  if (nome && codice) return;
  auto cita = [](const std::string& s) { return "\"" + per_terminale(s) + "\""; };
  std::string perche;
  if (const auto n = nomi_dai_testi(r.linea, r.treno, perche)) {
    if (!nome) r.nome = n->nome;
    if (!codice) r.codice = n->codice;
    r.nota_nomi = !nome && !codice ? "scenario name " + cita(r.nome) + " and code " + cita(r.codice)
                  : !nome          ? "scenario name " + cita(r.nome)
                                   : "scenario code " + cita(r.codice);
    r.nota_nomi += ", from the texts' names";
    return;
  }
  r.nota_nomi = !nome && !codice ? "scenario name " + cita(r.nome) + " and code " + cita(r.codice) +
                                       ", the embedded scenario's"
                : !nome ? "scenario name " + cita(r.nome) + ", the embedded scenario's"
                        : "scenario code " + cita(r.codice) + ", the embedded scenario's";
  // perche, filled by nomi_dai_testi, tells why the texts' names gave nothing.
  r.nota_nomi += ": " + perche + " (--name and --code choose them)";
}

namespace {

int verbo_compile(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(args, {"--line", "--run", "--out", "--name", "--code", "--color", "--wait"},
                       {"--no-plan", "--json", "--deny-warnings", "--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_compile, "compile"), 0;
  if (!o.errore.empty()) return errore_uso(err, "compile", o.errore);
  for (const char* richiesta : {"--line", "--run", "--out"}) {
    if (!o.valore(richiesta))
      return errore_uso(err, "compile", std::string("missing ") + richiesta);
  }
  // Explicit names are validated before scegli_nomi, so a bad --name or --code stops the run
  // before any default or derived value is chosen.
  if (auto difetto = nomi_non_validi(o, true)) return errore_uso(err, "compile", *difetto);
  richiesta_compilazione r;
  r.linea = *o.valore("--line");
  r.treno = *o.valore("--run");
  r.cartella = *o.valore("--out");
  scegli_nomi(o, r);
  r.piano = !o.ha("--no-plan");
  r.json = o.ha("--json");
  r.nega_avvisi = o.ha("--deny-warnings");
  r.colore = o.valore("--color").value_or("auto");
  // The colour text is only validated here; the request keeps it as text for compila_scenario.
  if (!colore_da(r.colore))
    return errore_uso(err, "compile", "--color takes auto, always or never");
  if (auto difetto = leggi_attesa(o, r.attesa)) return errore_uso(err, "compile", *difetto);
  // Unlike check, compile creates the output folder when it is missing.
  r.crea_cartella = true;
  return compila_scenario(r, out, err);
}

}  // namespace

namespace {

// The help and version aliases are tested before any verb, so "help" and "version" never reach a
// verb's own parser.
int esegui_verbo(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << uso_generale;
    return tool::uscita_uso;
  }
  const std::string& verbo = args[0];
  auto resto = args.subspan(1);
  if (verbo == "--help" || verbo == "-h" || verbo == "help") return out << uso_generale, 0;
  if (verbo == "--version" || verbo == "-V" || verbo == "version")
    return out << "scenario-tool " << model::versione << "\n", 0;
  if (verbo == "build") return verbo_build(resto, out, err);
  if (verbo == "example") return verbo_example(resto, out, err);
  if (verbo == "compile") return verbo_compile(resto, out, err);
  // Verbs not handled in this file are tried through verbi_aggiuntivi; a negative result means
  // none took the verb, and the command is reported as unknown.
  if (int r = verbi_aggiuntivi(verbo, resto, out, err); r >= 0) return r;
  return errore_uso(err, "", "unknown command '" + per_terminale(verbo) + "'");
}

}  // namespace

// A std::bad_alloc thrown anywhere in a verb ends the run with uscita_memoria instead of escaping
// to the caller.
int esegui(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  try {
    return esegui_verbo(args, out, err);
  } catch (const std::bad_alloc&) {
    // Every file being written has been dropped on the way here: the earlier
    // files are as they were.
    err << "scenario-tool: not enough memory: the run stopped, no file was left half-written\n";
    return build::uscita_memoria;
  }
}

}  // namespace tool
