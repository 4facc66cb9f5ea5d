/*
 * Parses the arguments of `dump`, tells the kind of file from the ending of its name, takes the
 * file's folder shared, opens the file and hands it to the reader for that kind. Usage errors (a
 * bad option, a missing FILE, an unknown ending, --points on a file that is not a plan, a bad
 * --wait) are answered before any file is touched. The folder lock is taken before the file is
 * opened, and `blocco` holds it until the function returns, so the whole decode reads one package.
 * A lock or open that fails gives `uscita_ingresso` with the system's reason.
 */
#include "tool/dump.hpp"

#include <charconv>
#include <optional>
#include <ostream>

#include "build/nomi_file.hpp"
#include "tool/decodifica.hpp"
#include "tool/dump_interno.hpp"
#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/uscite.hpp"

namespace tool {
namespace {

// One entry point per kind of file (dump_interno.hpp).
using dump::dump_celle;
using dump::dump_piano;
using dump::dump_record;
using dump::intervallo;

// Printed for --help or -h, which then ends the command with status 0.
constexpr std::string_view uso_dump =
    "usage: scenario-tool dump FILE [--json] [--points A:B] [--wait SECONDS]\n"
    "\n"
    "Decodes one binary file of a build into a readable table. The kind of file\n"
    "comes from its name:\n"
    "  *.sim         record file: every record with its slot and role\n"
    "  *_linea.dat   plan file: a summary of the points (count, tags, extent, length)\n"
    "  *.dat         cell file: every cell that is not empty, its item and values\n"
    "  --points A:B  plan file only: also list points A to B (metres from the origin)\n"
    "  --json        print one JSON document instead of the table\n"
    "  --wait SECONDS  wait at most this long (default 30) while a run replaces the package\n"
    "Texts are shown converted from Windows-1252 to UTF-8.\n";

enum class tipo_file { record, celle, piano };

// The plan ending is tested before the cell ending: a name such as "x_linea.dat" also ends in
// ".dat", so the other order would treat every plan as a cell file.
std::optional<tipo_file> tipo_da_nome(std::string_view nome) {
  if (build::senza_coda(nome, build::coda_record)) return tipo_file::record;
  if (build::senza_coda(nome, build::coda_piano)) return tipo_file::piano;
  if (build::senza_coda(nome, build::coda_celle)) return tipo_file::celle;
  return std::nullopt;
}

// --points A:B, two whole numbers from 0 with A <= B.
std::optional<intervallo> analizza_punti(const std::string& s) {
  // The text is split at the first ':', so "1:2:3" puts "2:3" in the second part, which then fails
  // the trailing-characters check.
  auto k = s.find(':');
  if (k == std::string::npos) return std::nullopt;
  intervallo r{};
  // A part is accepted only when it is not empty, parses to its last character and is at least 0.
  // For example, "10:20" gives 10..20, while "-1:5", "10:", "1:2x" and a number too large for
  // int64 are all rejected.
  auto leggi = [](std::string_view t, std::int64_t& v) {
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    return !t.empty() && ec == std::errc{} && p == t.data() + t.size() && v >= 0;
  };
  if (!leggi(std::string_view(s).substr(0, k), r.da) ||
      !leggi(std::string_view(s).substr(k + 1), r.a) || r.da > r.a)
    return std::nullopt;
  return r;
}

}  // namespace

int verbo_dump(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  // Uses the system's file system; the overload below does the work with any `fs`.
  auto fs = platform::file_system_nativo();
  return verbo_dump(args, *fs, out, err);
}

int verbo_dump(std::span<const std::string> args, platform::file_system& fs, std::ostream& out,
               std::ostream& err) {
  opzioni o = analizza(args, {"--points", "--wait"}, {"--json", "--help", "-h"}, 1);
  // Help is checked before the option errors, so `dump --help` with other mistakes still prints
  // the usage.
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_dump, "dump"), 0;
  if (!o.errore.empty()) return errore_uso(err, "dump", o.errore);
  if (o.posizionali.empty()) return errore_uso(err, "dump", "missing FILE");
  const std::string& nome = o.posizionali[0];
  auto tipo = tipo_da_nome(nome);
  if (!tipo)
    return errore_uso(
        err, "dump",
        "cannot tell the kind of '" + nome + "' from its name (.sim, _linea.dat or .dat)");
  // --points is checked here, before anything is opened, and only a plan file accepts it.
  std::optional<intervallo> punti;
  if (auto p = o.valore("--points")) {
    if (*tipo != tipo_file::piano)
      return errore_uso(err, "dump", "--points applies to a plan file (_linea.dat) only");
    punti = analizza_punti(*p);
    if (!punti) return errore_uso(err, "dump", "--points wants A:B, two whole numbers with A <= B");
  }
  std::chrono::milliseconds attesa;
  // A returned message means --wait was unusable; `attesa` is used only when none is returned.
  if (auto difetto = leggi_attesa(o, attesa)) return errore_uso(err, "dump", *difetto);
  platform::errore_file perche;
  // The folder taken shared for the whole dump: no replace meanwhile.
  std::unique_ptr<platform::blocco_cartella> blocco;
  // `cartella_di` keeps the separator: "data/x.sim" gives "data/", trimmed to "data". "/x.sim"
  // gives "/", which is kept because trimming it would leave "". A bare name gives "" and is
  // passed as it is.
  std::string cartella = cartella_di(nome);
  if (cartella.size() > 1) cartella.pop_back();  // the folder, named without its separator
  if (!blocca_in_lettura(fs, cartella, attesa, blocco, perche)) {
    riporta_errore(err, perche, "dump");
    return tool::uscita_ingresso;
  }
  // Opened only after the lock is held, so no replace can swap the file between the lock and the
  // read.
  auto f = file_binario::apri(fs, nome, perche);
  if (!f) {
    riporta_errore(err, perche, "dump");
    return tool::uscita_ingresso;
  }
  bool json = o.ha("--json");
  switch (*tipo) {
    case tipo_file::record:
      return dump_record(*f, json, out, err);
    case tipo_file::celle:
      return dump_celle(*f, json, out, err);
    case tipo_file::piano:
      return dump_piano(*f, json, punti, out, err);
  }
  // Every kind listed in the switch returns above; this return covers only a value outside the
  // enum.
  return 0;
}

}  // namespace tool
