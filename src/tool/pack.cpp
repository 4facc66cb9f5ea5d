// `scenario-tool pack`: an author's scenario made into its own one-shot
// builder. The scenario is checked first (its errors stop the pack, its
// warnings and the timetable card's differences from the train run are
// shown), then appended to a copy of the builder for the system it is meant
// for: no compiler is needed, and either system's builder is packed on
// either system.
#include <array>
#include <ostream>

#include "build/pacco.hpp"
#include "build/sostituzione.hpp"
#include "checks/avvisi.hpp"
#include "model/codepage.hpp"
#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/rendering.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

constexpr std::string_view uso_pack =
    "usage: scenario-tool pack --line FILE --run FILE --card FILE --slowdowns FILE --notes FILE\n"
    "                          --out DIR [--name TEXT] [--code TEXT] [--target linux|windows]\n"
    "                          [--builder FILE] [--allow-errors] [--deny-warnings]\n"
    "                          [--color auto|always|never]\n"
    "\n"
    "Makes one executable, named after the code (DIR/CODE, or DIR/CODE.exe for Windows),\n"
    "that does for this scenario what R47093 does for its own: run in an empty folder,\n"
    "it writes the two texts and the three documents there (the timetable card, the\n"
    "slowdown order and the notes, as given), compiles the texts, deletes them and\n"
    "leaves the package and the documents.\n"
    "\n"
    "The scenario is checked first, as 'check' does: any error stops the pack (nothing\n"
    "is written) unless --allow-errors is given; warnings are shown. The timetable card\n"
    "is set against the train run's stations (warning W17). The name and code are\n"
    "said on stderr, as 'compile' says them.\n"
    "  --name TEXT       scenario name (default: NAME of the texts' names NAME_linea.txt\n"
    "                    and NAME_CODE-.txt, else \"LORVENA-CASTIRO \", trailing blank included)\n"
    "  --code TEXT       scenario code (default: CODE of the texts' names, else \"R47093\")\n"
    "  --target SYSTEM   linux or windows: the system the executable runs on (default:\n"
    "                    this one)\n"
    "  --builder FILE    the builder to append the scenario to; by default the target's\n"
    "                    builder installed with this tool: builders/R47093[.exe] beside\n"
    "                    it, then ../share/scenario-builder/builders/, then R47093[.exe]\n"
    "                    beside it\n"
    "  --allow-errors    pack a scenario the check finds errors in\n"
    "  --deny-warnings   any warning stops the pack as an error does (nothing written)\n"
    "  --color WHEN      colour the diagnostics: auto, always or never\n";

#ifdef _WIN32
constexpr std::string_view sistema_qui = "windows";
#else
constexpr std::string_view sistema_qui = "linux";
#endif

int non_leggibile(std::ostream& err, const platform::errore_file& e) {
  riporta_errore(err, e, "pack");
  return tool::uscita_ingresso;
}

// The builder to append to: the one named, or the first of the installed
// places that holds the target's.
std::unique_ptr<platform::file_in_lettura> apri_builder(platform::file_system& fs,
                                                        const std::optional<std::string>& dato,
                                                        bool windows, std::string& percorso,
                                                        platform::errore_file& err) {
  if (dato) {
    percorso = *dato;
    return fs.apri(percorso, err);
  }
  const std::string file = std::string(build::codice_predefinito) + (windows ? ".exe" : "");
  const std::string qui = platform::cartella_eseguibile();
  const std::string luoghi[] = {
      platform::unisci(platform::unisci(qui, "builders"), file),
      platform::unisci(platform::unisci(platform::unisci(platform::unisci(qui, ".."), "share"),
                                        "scenario-builder"),
                       platform::unisci("builders", file)),
      platform::unisci(qui, file),
  };
  for (const std::string& p : luoghi) {
    if (!fs.esiste(p)) continue;
    percorso = p;
    return fs.apri(p, err);
  }
  err = {file, "no builder for " + std::string(windows ? "Windows" : "Linux") +
                   " is installed with this tool (looked in builders/ beside it, in "
                   "../share/scenario-builder/builders/ and beside it); name one with --builder"};
  return nullptr;
}

// Copies bytes [0, n) of `da` to `a`.
bool copia(platform::file_in_lettura& da, std::uint64_t n, platform::file_in_scrittura& a,
           platform::errore_file& err_lettura, platform::errore_file& err_scrittura,
           bool& in_lettura) {
  std::string buf(1 << 20, '\0');
  for (std::uint64_t at = 0; at < n;) {
    const std::size_t voglio =
        static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), n - at));
    std::size_t letti = 0;
    if (!da.leggi_a(at, buf.data(), voglio, letti, err_lettura) || letti == 0) {
      if (err_lettura.motivo.empty())
        err_lettura.motivo = "it ends sooner than it did a moment ago";
      in_lettura = true;
      return false;
    }
    if (!a.scrivi(buf.data(), letti, err_scrittura)) return false;
    at += letti;
  }
  return true;
}

// What the command line asks for, once its options are checked.
struct scelte_pack {
  std::string nome, codice;  // UTF-8, as given, else from the texts' names or the builder's own
  std::string nota_nomi;     // where they come from, said before the diagnostics
  bool windows = false;      // the executable is for Windows
  scelta_colore colore = scelta_colore::automatico;
};

// Checks the options in the order their problems are reported and fills
// `s`; gives the first problem's usage message.
std::optional<std::string> leggi_scelte(const opzioni& o, scelte_pack& s) {
  if (!o.errore.empty()) return o.errore;
  for (const char* richiesta : {"--line", "--run", "--card", "--slowdowns", "--notes", "--out"}) {
    if (!o.valore(richiesta)) return std::string("missing ") + richiesta;
  }
  if (auto difetto = nomi_non_validi(o, true)) return difetto;
  richiesta_compilazione r;
  r.linea = *o.valore("--line");
  r.treno = *o.valore("--run");
  scegli_nomi(o, r);
  s.nome = std::move(r.nome);
  s.codice = std::move(r.codice);
  s.nota_nomi = std::move(r.nota_nomi);
  for (const std::string* n : {&s.nome, &s.codice}) {
    if (n->empty() || n->size() > build::limite_nome || !model::utf8_valido(*n) ||
        !build::in_cp1252(*n))
      return "--name and --code must be 1 to 255 bytes of text that Windows-1252 can hold";
  }
  const std::string sistema = o.valore("--target").value_or(std::string(sistema_qui));
  if (sistema != "linux" && sistema != "windows") return "--target takes linux or windows";
  s.windows = sistema == "windows";
  auto colore = colore_da(o.valore("--color").value_or("auto"));
  if (!colore) return "--color takes auto, always or never";
  s.colore = *colore;
  return std::nullopt;
}

// Reads the two texts and the three documents into the texts the check
// takes (`t`) and the scenario the builder will carry (`sc`): everything is
// read before anything is written.
bool leggi_scenario(platform::file_system& fs, const opzioni& o, const scelte_pack& s,
                    checks::testi_autore& t, build::scenario_portato& sc,
                    platform::errore_file& problema) {
  t.nome_linea = *o.valore("--line");
  t.nome_treno = *o.valore("--run");
  t.nome_scheda = *o.valore("--card");
  t.nome = model::utf8_a_cp1252(s.nome);
  t.codice = model::utf8_a_cp1252(s.codice);
  reader::testi_scenario testi;
  if (!carica_testi_autore(fs, t.nome_linea, t.nome_treno, testi, problema)) return false;
  sc = {s.nome, s.codice, testi.linea.byte, testi.treno.byte, {}, {}, {}};
  const std::array<std::pair<const char*, std::string*>, 3> documenti{
      {{"--notes", &sc.note}, {"--slowdowns", &sc.rallentamenti}, {"--card", &sc.scheda}}};
  for (const auto& [opzione, dest] : documenti) {
    if (!fs.leggi(*o.valore(opzione), *dest, problema)) return false;
  }
  t.linea = std::move(testi.linea);
  t.treno = std::move(testi.treno);
  t.scheda = sc.scheda;
  return true;
}

// The target's builder, opened and known to be an executable for it; where
// its own bytes end is in `gia`. Null, with the reason in `problema`, when it
// cannot be read or is no builder for the target.
std::unique_ptr<platform::file_in_lettura> builder_per(platform::file_system& fs, const opzioni& o,
                                                       bool windows, std::string& percorso,
                                                       build::lettura_pacco& gia,
                                                       platform::errore_file& problema) {
  auto builder = apri_builder(fs, o.valore("--builder"), windows, percorso, problema);
  if (!builder) return nullptr;
  const build::formato_eseguibile atteso =
      windows ? build::formato_eseguibile::pe : build::formato_eseguibile::elf;
  if (build::formato_di(*builder) != atteso) {
    problema = {percorso, "not an executable for " + std::string(windows ? "Windows" : "Linux")};
    return nullptr;
  }
  // A builder that carries a scenario already gives its own bytes only.
  gia = build::leggi_pacco(*builder);
  if (gia.stato == build::stato_pacco::danneggiato) {
    problema = {percorso, "it carries a damaged scenario: " + gia.motivo};
    return nullptr;
  }
  return builder;
}

// The check, with the card against the run, its diagnostics on `err`; gives
// the numbers of errors and warnings.
std::pair<int, int> controlla_pacco(const checks::testi_autore& t, bool colore, std::ostream& err) {
  checks::esito_controllo c = checks::controlla(t);
  const std::size_t prima = c.diagnostiche.size();
  checks::avvisi_scheda(c.stato.registro.lettura_treno, t.treno.byte, t.scheda, c.diagnostiche);
  c.avvisi += static_cast<int>(c.diagnostiche.size() - prima);
  checks::collega_cause(c.diagnostiche, t);
  rendi_tutte(c, t, resa{colore}, err);
  return {c.errori, c.avvisi};
}

// The builder's own bytes and the scenario after them, as the executable
// `file` in `cartella`; gives the exit status.
int scrivi_eseguibile(platform::file_system& fs, const std::string& cartella,
                      const std::string& file, platform::file_in_lettura& builder,
                      const std::string& percorso_builder, std::uint64_t fine,
                      const build::scenario_portato& sc, std::ostream& err) {
  const std::string percorso = platform::unisci(cartella, file);
  platform::errore_file problema;
  if (!fs.crea_cartella(cartella, problema)) {
    riporta_errore(err, problema, "pack");
    return build::uscita_errore_file;
  }
  // What a pack killed while it wrote there left behind goes first.
  build::togli_temporanei_orfani(fs, cartella);
  const std::string pacco = build::componi_pacco(sc);
  auto f = fs.crea(percorso, problema);
  platform::errore_file lettura;
  bool in_lettura = false;
  if (!f || !copia(builder, fine, *f, lettura, problema, in_lettura) ||
      !f->scrivi(pacco.data(), pacco.size(), problema) || !f->conferma(problema) ||
      !fs.rendi_eseguibile(percorso, problema)) {
    if (in_lettura) return non_leggibile(err, {percorso_builder, lettura.motivo});
    riporta_errore(err, problema, "pack");
    return build::uscita_errore_file;
  }
  return 0;
}

}  // namespace

int verbo_pack(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(args,
                       {"--line", "--run", "--card", "--slowdowns", "--notes", "--out", "--name",
                        "--code", "--target", "--builder", "--color"},
                       {"--allow-errors", "--deny-warnings", "--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_pack, "pack"), 0;
  scelte_pack s;
  if (auto difetto = leggi_scelte(o, s)) return errore_uso(err, "pack", *difetto);

  auto fs = platform::file_system_nativo();
  checks::testi_autore t;
  build::scenario_portato sc;
  platform::errore_file problema;
  if (!leggi_scenario(*fs, o, s, t, sc, problema)) return non_leggibile(err, problema);
  std::string percorso_builder;
  build::lettura_pacco gia;
  auto builder = builder_per(*fs, o, s.windows, percorso_builder, gia, problema);
  if (!builder) return non_leggibile(err, problema);

  if (!s.nota_nomi.empty()) err << s.nota_nomi << "\n";
  const auto [errori, avvisi] = controlla_pacco(t, usa_colore(s.colore, stderr_terminale()), err);
  if (errori > 0 && !o.ha("--allow-errors")) {
    err << "scenario-tool pack: the scenario has errors: nothing written (--allow-errors packs it "
           "as it is)\n";
    return 1;
  }
  if (avvisi > 0 && o.ha("--deny-warnings")) {
    err << "scenario-tool pack: the scenario has warnings and --deny-warnings is given: nothing "
           "written\n";
    return 1;
  }
  const std::string file = s.codice + (s.windows ? ".exe" : "");
  const int uscita = scrivi_eseguibile(*fs, *o.valore("--out"), file, *builder, percorso_builder,
                                       gia.fine_eseguibile, sc, err);
  if (uscita == 0) out << "wrote " << per_terminale(file) << "\n";
  return uscita;
}

}  // namespace tool
