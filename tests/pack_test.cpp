// The version everywhere, and `pack`: a scenario appended to the builder,
// read back by the packed builder, which then does for that scenario what
// R47093 does for its own, byte for byte as `compile`.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "build/pacco.hpp"
#include "checks/avvisi.hpp"
#include "lsp/server.hpp"
#include "model/versione.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using prova::esegui;

// These three paths come from build-time macros. `dati` holds the test texts, and `esempi` is the
// documentation's examples folder, where the VALLETTA texts used by the pack tests live.
const std::string dati = SB_TESTDATA;
const std::string tool = SB_TOOL_PATH;
const fs::path esempi = fs::path(SB_DOCS) / "examples";

// Lists the entry names of one folder without recursing. The names are sorted so that comparing
// them with an expected vector does not depend on the order the directory iterator yields them. An
// empty folder gives an empty vector.
std::vector<std::string> contenuto(const fs::path& d) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// Checks the single string in model::versione against every place that reports a version: the tool
// under three spellings, the bare builder, the language server's initialize reply and two
// package.json files.
TEST(Versione, LaStessaOvunque) {
  const std::string v(model::versione);
  // Each spelling must exit 0 and print the program name, a space, the version and one newline,
  // for example "scenario-tool X\n" when the version is X.
  for (const char* arg : {"--version", "version", "-V"}) {
    std::string out;
    EXPECT_EQ(esegui(tool, {arg}, &out), 0) << arg;
    EXPECT_EQ(out, "scenario-tool " + v + "\n") << arg;
  }
  std::string out;
  // The builder is copied into a fresh temporary folder as R47093, so the folder listing
  // afterwards shows whether --version created anything beside it.
  prova::cartella_temporanea d;
  fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  EXPECT_EQ(esegui((d.path() / "R47093").string(), {"--version"}, &out), 0);
  // The builder prints its own file name, R47093, in place of "scenario-tool".
  EXPECT_EQ(out, "R47093 " + v + "\n");
  EXPECT_EQ(contenuto(d.path()), std::vector<std::string>{"R47093"}) << "--version builds nothing";
  // The language server says it to the editor.
  auto sys = platform::file_system_nativo();
  // The server gets a callback that collects every outgoing message, so exactly one reply is
  // expected after the single initialize request.
  std::vector<nlohmann::json> inviati;
  tool::lsp::server srv(
      *sys, [&inviati](const nlohmann::json& m) { inviati.push_back(m); },
      std::chrono::milliseconds(0), false);
  srv.gestisci(
      R"({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})");
  ASSERT_EQ(inviati.size(), 1u);
  // The version is read from result.serverInfo.version of that one reply.
  EXPECT_EQ(inviati[0]["result"]["serverInfo"]["version"], v);
  // The editor extension and the page ship with the same version.
  for (const char* progetto : {"editors/vscode/package.json", "web/package.json"}) {
    // Both package.json paths are resolved from the docs folder's parent. The ASSERT ends the test
    // if a file cannot be opened, before parsing a stream that failed.
    std::ifstream pj(fs::path(SB_DOCS) / ".." / progetto);
    ASSERT_TRUE(pj) << progetto;
    EXPECT_EQ(nlohmann::json::parse(pj).at("version").get<std::string>(), v) << progetto;
  }
}

// A file in memory read piece by piece, as the builder reads itself.
class file_in_memoria final : public platform::file_in_lettura {
 public:
  // Holds the whole file as a string and answers reads from it by offset, so pack reading is
  // exercised without touching the disk.
  explicit file_in_memoria(std::string b) : b_(std::move(b)) {}
  std::uint64_t dimensione() const override { return b_.size(); }
  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
               platform::errore_file&) override {
    // A read at or past the end succeeds with zero bytes. Otherwise it yields the smaller of n and
    // the bytes left: with a size of 10, offset 8 and n 5, letti is 2. The error out-parameter is
    // never set.
    letti = offset >= b_.size()
                ? 0
                : std::min<std::size_t>(n, b_.size() - static_cast<std::size_t>(offset));
    if (letti) std::memcpy(dati, b_.data() + offset, letti);
    return true;
  }

 private:
  std::string b_;
};

// The name is non-ASCII, and each text is a distinct CRLF-terminated string, so two fields swapped
// on reading back would show as a mismatch.
build::scenario_portato scenario_di_prova() {
  return {"Linea è",           "R12345",    "linea\r\n", "treno\r\n", "note\r\n",
          "rallentamenti\r\n", "scheda\r\n"};
}

// Tests a round trip. The bare builder reads as having no pack. The builder with componi_pacco's
// output appended reads as present, with fine_eseguibile at the builder's original size and every
// field unchanged.
TEST(Pacco, SiRileggeComeScritto) {
  const std::string builder = prova::leggi_file(SB_BUILDER_PATH);
  file_in_memoria solo(builder);
  const build::lettura_pacco nessuno = build::leggi_pacco(solo);
  EXPECT_EQ(nessuno.stato, build::stato_pacco::assente);
  // fine_immagine equal to the file size means nothing trails the executable image. This is an
  // ASSERT because the later check on fine_eseguibile compares against that same size.
  ASSERT_EQ(build::fine_immagine(solo), builder.size())
      << "the builder's image ends where its file does";

  const build::scenario_portato sc = scenario_di_prova();
  file_in_memoria portato(builder + build::componi_pacco(sc));
  const build::lettura_pacco r = build::leggi_pacco(portato);
  ASSERT_EQ(r.stato, build::stato_pacco::presente) << r.motivo;
  EXPECT_EQ(r.fine_eseguibile, builder.size());
  EXPECT_EQ(r.scenario.nome, sc.nome);
  EXPECT_EQ(r.scenario.codice, sc.codice);
  EXPECT_EQ(r.scenario.linea, sc.linea);
  EXPECT_EQ(r.scenario.treno, sc.treno);
  EXPECT_EQ(r.scenario.note, sc.note);
  EXPECT_EQ(r.scenario.rallentamenti, sc.rallentamenti);
  EXPECT_EQ(r.scenario.scheda, sc.scheda);
}

// Each case either damages the appended pack or makes a well-formed pack carry a forbidden field.
// Every case must read as danneggiato, with a reason that contains the given words.
TEST(Pacco, UnPaccoGuastoONonValidoENotato) {
  const std::string builder = prova::leggi_file(SB_BUILDER_PATH);
  const std::string pacco = build::componi_pacco(scenario_di_prova());
  // Composes a pack from a copy of the good scenario after one change made by the lambda, so each
  // such case differs in a single field.
  auto con = [](build::scenario_portato sc, auto cambia) {
    cambia(sc);
    return build::componi_pacco(sc);
  };
  // Losing bytes from the end reads as "cut short", whether one byte, exactly dimensione_coda
  // bytes (the trailer) or all but 20 bytes are gone. Changing byte 30, or dropping the pack's
  // first 40 bytes, fails the checksum. A trailer after just 8 bytes of file is reported with
  // "beginning".
  struct caso {
    const char* nome;
    std::string file;
    const char* motivo;
  } casi[] = {
      {"cut by one byte", builder + pacco.substr(0, pacco.size() - 1), "cut short"},
      {"trailer gone", builder + pacco.substr(0, pacco.size() - build::dimensione_coda),
       "cut short"},
      {"only the start left", builder + pacco.substr(0, 20), "cut short"},
      {"a byte altered", builder + pacco.substr(0, 30) + "X" + pacco.substr(31), "checksum"},
      {"beginning cut", builder.substr(0, 1000) + pacco.substr(40), "checksum"},
      {"length beyond the file",
       std::string(8, 'x') + pacco.substr(pacco.size() - build::dimensione_coda), "beginning"},
      {"a code that is a path",
       builder + con(scenario_di_prova(), [](auto& s) { s.codice = "../R1"; }), "not a file name"},
      {"an empty name", builder + con(scenario_di_prova(), [](auto& s) { s.nome.clear(); }),
       "empty"},
      {"a name the program keeps for its temporary files",
       builder + con(scenario_di_prova(), [](auto& s) { s.nome = ".tmp-prima-Valle"; }),
       "keeps for its own work"},
  };
  // Every case is read from memory, so this loop writes no files.
  for (const caso& c : casi) {
    file_in_memoria f(c.file);
    const build::lettura_pacco r = build::leggi_pacco(f);
    EXPECT_EQ(r.stato, build::stato_pacco::danneggiato) << c.nome;
    EXPECT_NE(r.motivo.find(c.motivo), std::string::npos) << c.nome << ": " << r.motivo;
  }
}

// --- pack end to end ----------------------------------------------------------

struct scenario_file {
  // Paths of the five texts, followed by the scenario name and code passed to pack.
  std::string linea, treno, scheda, rallentamenti, note, nome, codice;
};

// The guide's example, with name VALLETTA and code R90001. Its line, run, card, slowdowns and
// notes files are all in the examples folder.
scenario_file valletta() {
  const std::string e = esempi.string() + "/";
  return {e + "VALLETTA_linea.txt",
          e + "VALLETTA_R90001-.txt",
          e + "VALLETTA_R90001_scheda_treno.txt",
          e + "VALLETTA_R90001_rallentamenti.txt",
          e + "VALLETTA_R90001_note.txt",
          "VALLETTA",
          "R90001"};
}

// Builds the full pack command line. --color never keeps escape codes out of the stderr text that
// the tests search.
std::vector<std::string> argomenti_pack(const scenario_file& s, const std::string& out) {
  return {"pack",        "--line",        s.linea,   "--run",   s.treno,  "--card", s.scheda,
          "--slowdowns", s.rallentamenti, "--notes", s.note,    "--name", s.nome,   "--code",
          s.codice,      "--out",         out,       "--color", "never"};
}

// Packs, runs the packed builder in an empty folder, and compares what it
// left with `compile` on the same texts and the documents as given.
void pacchetto_come_compile(const scenario_file& s, std::vector<std::string> extra, int uscita) {
  // Uses three separate folders: pk receives the packed builder, corsa is where that builder runs,
  // and comp receives compile's output for comparison.
  prova::cartella_temporanea pk, corsa, comp;
  auto args = argomenti_pack(s, pk.str());
  args.insert(args.end(), extra.begin(), extra.end());
  std::string out, err;
  // pack must succeed and print only "wrote" and the code, which is also the name of the builder
  // file it writes.
  ASSERT_EQ(esegui(tool, args, &out, &err), 0) << err;
  EXPECT_EQ(out, "wrote " + s.codice + "\n");
  fs::copy_file(pk.path() / s.codice, corsa.path() / s.codice);
  // The execute bit is added so the copy can be run, whatever permissions copy_file gave it.
  fs::permissions(corsa.path() / s.codice, fs::perms::owner_exec, fs::perm_options::add);
  // It names itself by its scenario's code, and builds nothing for --version.
  EXPECT_EQ(esegui((corsa.path() / s.codice).string(), {"--version"}, &out), 0);
  EXPECT_EQ(out, s.codice + " " + std::string(model::versione) + "\n");
  EXPECT_EQ(contenuto(corsa.path()), std::vector<std::string>{s.codice});
  // Run without arguments, the packed builder writes its scenario beside itself in corsa. It must
  // exit with uscita, the same status compile is expected to give.
  EXPECT_EQ(esegui((corsa.path() / s.codice).string(), {}, nullptr, &err,
                   fs::temp_directory_path().string()),
            uscita)
      << err;
  // compile gets only the line and run texts plus the name and code. Its exit status must match
  // the builder's, so a scenario whose errors are allowed gives 1 from both.
  EXPECT_EQ(esegui(tool, {"compile", "--line", s.linea, "--run", s.treno, "--name", s.nome,
                          "--code", s.codice, "--out", comp.str()}),
            uscita);

  // The expected listing is whatever compile wrote, plus the three documents named
  // NAME_CODE_suffix, plus the builder itself. For VALLETTA and R90001 this adds
  // VALLETTA_R90001_note.txt and the other two.
  std::vector<std::string> attesi = contenuto(comp.path());
  const std::string base = s.nome + "_" + s.codice + "_";
  for (const char* d : {"note.txt", "rallentamenti.txt", "scheda_treno.txt"})
    attesi.push_back(base + d);
  attesi.push_back(s.codice);
  std::sort(attesi.begin(), attesi.end());
  // The line and run texts are absent from the expected list, so the builder must not leave its
  // copies of them behind.
  EXPECT_EQ(contenuto(corsa.path()), attesi)
      << "the two texts are gone, the package and documents stay";
  // Every file compile wrote must match byte for byte. The three documents, which compile does not
  // write, must equal the input files as given.
  for (const std::string& f : contenuto(comp.path()))
    EXPECT_EQ(prova::leggi_file(corsa.path() / f), prova::leggi_file(comp.path() / f)) << f;
  EXPECT_EQ(prova::leggi_file(corsa.path() / (base + "note.txt")), prova::leggi_file(s.note));
  EXPECT_EQ(prova::leggi_file(corsa.path() / (base + "rallentamenti.txt")),
            prova::leggi_file(s.rallentamenti));
  EXPECT_EQ(prova::leggi_file(corsa.path() / (base + "scheda_treno.txt")),
            prova::leggi_file(s.scheda));
}

// The guide's example has no errors, so both the builder and compile must exit 0.
TEST(Pack, LEsempioDellaGuidaComeCompile) { pacchetto_come_compile(valletta(), {}, 0); }

// A second scenario uses a small line and a run with errors under a non-ASCII name. --allow-errors
// lets pack continue, and both the builder and compile then exit 1.
TEST(Pack, UnoScenarioConUnCodiceComeCompile) {
  scenario_file s = valletta();
  s.linea = dati + "/piccola_linea.txt";
  s.treno = dati + "/corsa_segnale_occupato.txt";
  s.nome = "Linea è";
  s.codice = "R12345";
  pacchetto_come_compile(s, {"--allow-errors"}, 1);
}

// Without --allow-errors, the run's error[16] stops pack with exit 1, and the out folder is never
// created.
TEST(Pack, GliErroriFermanoIlPacco) {
  scenario_file s = valletta();
  s.treno = dati + "/corsa_segnale_occupato.txt";
  prova::cartella_temporanea d;
  const std::string out_dir = (d.path() / "uscita").string();
  std::string out, err;
  EXPECT_EQ(esegui(tool, argomenti_pack(s, out_dir), &out, &err), 1);
  EXPECT_NE(err.find("error[16]"), std::string::npos) << err;
  EXPECT_NE(err.find("nothing written"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out_dir));
}

// Drops the last 100 bytes of a packed builder. Running it must fail with uscita_pacco_danneggiato
// and a message containing "damaged".
TEST(Pack, UnBuilderGuastoNonScriveNulla) {
  prova::cartella_temporanea pk, corsa;
  std::string err;
  ASSERT_EQ(esegui(tool, argomenti_pack(valletta(), pk.str()), nullptr, &err), 0) << err;
  std::string b = prova::leggi_file(pk.path() / "R90001");
  prova::scrivi_file(corsa.path() / "R90001", b.substr(0, b.size() - 100));
  // scrivi_file writes a plain file, so the permissions are set to owner_all to make it runnable.
  fs::permissions(corsa.path() / "R90001", fs::perms::owner_all);
  EXPECT_EQ(esegui((corsa.path() / "R90001").string(), {}, nullptr, &err),
            build::uscita_pacco_danneggiato);
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  // It names the scenario it was meant to carry, under its code.
  EXPECT_NE(
      err.find("R90001: the scenario 'VALLETTA' (R90001) packed into this builder is damaged"),
      std::string::npos)
      << err;
  // A damaged builder writes nothing beside itself.
  EXPECT_EQ(contenuto(corsa.path()), std::vector<std::string>{"R90001"});
}

// The builder takes no argument but --version: any other is refused with a
// clear message and nothing is written, whether it carries a scenario or not.
TEST(Pack, IlBuilderRifiutaGliArgomenti) {
  // The bare builder R47093 and a packed one, R90001, sit in the same folder d. Each must refuse
  // every case with uscita_uso.
  prova::cartella_temporanea pk, d;
  std::string err;
  ASSERT_EQ(esegui(tool, argomenti_pack(valletta(), pk.str()), nullptr, &err), 0) << err;
  fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  fs::copy_file(pk.path() / "R90001", d.path() / "R90001");
  fs::permissions(d.path() / "R90001", fs::perms::owner_all);
  const std::vector<std::vector<std::string>> casi = {
      {"--help"}, {"--bogus"}, {"-h"}, {"scenario.txt"}, {"--version", "--help"}, {""}};
  for (const char* builder : {"R47093", "R90001"}) {
    for (const auto& args : casi) {
      EXPECT_EQ(esegui((d.path() / builder).string(), args, nullptr, &err, d.str()),
                build::uscita_uso)
          << builder << " " << args[0];
      EXPECT_NE(err.find(std::string(builder) + ": unknown argument '" + args[0] + "'"),
                std::string::npos)
          << err;
      EXPECT_NE(err.find("Nothing was written"), std::string::npos) << err;
    }
  }
  // After all twelve runs, the folder must hold only the two builders.
  EXPECT_EQ(contenuto(d.path()), (std::vector<std::string>{"R47093", "R90001"}));
}

// Without --name and --code the name and code come from the texts' names,
// as `compile` takes them, and are said; the builder is named after them.
TEST(Pack, NomeECodiceDaiNomiDeiTesti) {
  // Removes --name and --code with their values. erase(i, i + 2) drops the flag and the value
  // after it, which relies on argomenti_pack always putting both in.
  prova::cartella_temporanea pk;
  auto args = argomenti_pack(valletta(), pk.str());
  for (const char* via : {"--name", "--code"}) {
    const auto i = std::find(args.begin(), args.end(), via);
    args.erase(i, i + 2);
  }
  std::string out, err;
  ASSERT_EQ(esegui(tool, args, &out, &err), 0) << err;
  EXPECT_EQ(out, "wrote R90001\n");
  // The derived name and code are reported on stderr, while stdout stays the single "wrote" line.
  EXPECT_NE(err.find("scenario name \"VALLETTA\" and code \"R90001\", from the texts' names"),
            std::string::npos)
      << err;
  EXPECT_EQ(contenuto(pk.path()), std::vector<std::string>{"R90001"});
  // Reads the pack back from the written file through the native file system, confirming that the
  // derived name and code were packed.
  const build::lettura_pacco r =
      build::leggi_pacco(*platform::file_system_nativo(), (pk.path() / "R90001").string());
  ASSERT_EQ(r.stato, build::stato_pacco::presente);
  EXPECT_EQ(r.scenario.nome, "VALLETTA");
  EXPECT_EQ(r.scenario.codice, "R90001");
}

// --deny-warnings: a warning stops the pack as an error does.
TEST(Pack, DenyWarningsNonScriveNulla) {
  prova::cartella_temporanea d;
  // The altered run is written under the example's own file name, in a temporary folder.
  const fs::path treno = d.path() / "VALLETTA_R90001-.txt";
  std::string t = prova::leggi_file(valletta().treno);
  // "[generale]" is 10 characters long, which is the length replaced on the next line.
  const auto a = t.find("[generale]");
  ASSERT_NE(a, std::string::npos);
  t.replace(a, 10, "[generali]");  // W6: no row of the run is read
  prova::scrivi_file(treno, t);
  scenario_file s = valletta();
  s.treno = treno.string();
  const std::string uscita = (d.path() / "uscita").string();
  std::string err;
  auto args = argomenti_pack(s, uscita);
  args.push_back("--deny-warnings");
  // With --deny-warnings, W6 fails pack with exit 1 and no out folder. After pop_back the same
  // arguments must succeed, so the flag alone caused the failure.
  EXPECT_EQ(esegui(tool, args, nullptr, &err), 1);
  EXPECT_NE(err.find("warning[W6]"), std::string::npos) << err;
  EXPECT_NE(err.find("--deny-warnings is given: nothing written"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(uscita));
  args.pop_back();
  EXPECT_EQ(esegui(tool, args, nullptr, &err), 0) << err;
}

// A train run whose "[generale]" is misspelt reads no station, so every stop
// of the card differs (W17): each names W6 as its cause, and past the first
// three the rest are summed up in one note (the summary counts them all).
TEST(Pack, LeDifferenzeDellaSchedaSeguonoDaW6) {
  prova::cartella_temporanea d;
  scenario_file s = valletta();
  std::string t = prova::leggi_file(s.treno);
  // Uses the same 10-character replacement as the test above, so the run reads no station.
  t.replace(t.find("[generale]"), 10, "[generali]");
  s.treno = (d.path() / "VALLETTA_R90001-.txt").string();
  prova::scrivi_file(s.treno, t);
  // Two more stops on the card: five in all.
  std::string card = prova::leggi_file(s.scheda);
  const std::string gamma =
      " |     |     |  21+500  |     | GAMMA                      | 9:12           |     |\r\n";
  // The two new rows are inserted just before the GAMMA row, so the card lists five stops.
  const auto g = card.find(gamma);
  ASSERT_NE(g, std::string::npos);
  card.insert(
      g,
      " |     |     |  18+000  |     | DELTA                      | 9:07      9:08 |     |\r\n"
      " |     |     |  19+500  |     | EPSILON                    | 9:09      9:10 |     |\r\n");
  s.scheda = (d.path() / "scheda.txt").string();
  prova::scrivi_file(s.scheda, card);
  std::string err;
  ASSERT_EQ(esegui(tool, argomenti_pack(s, (d.path() / "uscita").string()), nullptr, &err), 0)
      << err;
  std::size_t mostrate = 0;
  // Counts occurrences of the warning tag. p moves one past each match, so the same occurrence is
  // not found again.
  for (std::size_t p = 0; (p = err.find("warning[W17]", p)) != std::string::npos; ++p) ++mostrate;
  EXPECT_EQ(mostrate, 3u) << err;
  EXPECT_NE(err.find("= note: follows from line 4 of " + s.treno + " (W6)"), std::string::npos)
      << err;
  EXPECT_NE(err.find("2 more diagnostics following from line 4 of " + s.treno + " (W6) not shown"),
            std::string::npos)
      << err;
  // The summary's six warnings are W6 plus five W17, one per stop: three are shown and two are
  // summed up in the note.
  EXPECT_NE(err.find("0 errors, 6 warnings"), std::string::npos) << err;
}

// The builder pack appends to carries no debug information and none of the
// build's paths, whatever the build type.
TEST(Pack, IlBuilderSenzaSimboliNePercorsi) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitized build keeps the builder's symbols for its reports";
#endif
  // The builder's bytes are searched for the ELF section names of debug info and the symbol table,
  // and for the source tree's path, which is the docs folder's parent.
  const std::string b = prova::leggi_file(SB_BUILDER_PATH);
  EXPECT_EQ(b.find(".debug_info"), std::string::npos);
  EXPECT_EQ(b.find(".symtab"), std::string::npos);
  const std::string sorgenti = fs::path(SB_DOCS).parent_path().string();
  EXPECT_EQ(b.find(sorgenti), std::string::npos) << sorgenti;
}

TEST(Pack, RiconosceIlSistemaDelBuilder) {
  prova::cartella_temporanea pk;
  auto args = argomenti_pack(valletta(), pk.str());
  std::string err;
  // A Linux builder is not one for Windows; a text is no builder at all.
  for (auto [target, builder] : {std::pair{"windows", std::string(SB_BUILDER_PATH)},
                                 std::pair{"linux", esempi.string() + "/VALLETTA_linea.txt"}}) {
    auto a = args;
    a.insert(a.end(), {"--target", target, "--builder", builder});
    EXPECT_EQ(esegui(tool, a, nullptr, &err), 66) << target;
    EXPECT_NE(err.find("not an executable for"), std::string::npos) << err;
  }
  auto a = args;
  a.insert(a.end(), {"--target", "mac"});
  // An unknown target gives 64, as does a pack command without --card. None of these runs may
  // leave anything in pk.
  EXPECT_EQ(esegui(tool, a, nullptr, &err), 64);
  a = {"pack", "--line", valletta().linea, "--run", valletta().treno, "--out", pk.str()};
  EXPECT_EQ(esegui(tool, a, nullptr, &err), 64);
  EXPECT_NE(err.find("missing --card"), std::string::npos) << err;
  EXPECT_TRUE(fs::is_empty(pk.path()));
}

// --- the timetable card against the train run ---------------------------------

std::vector<model::diagnostica> avvisi_della_scheda(const std::string& treno,
                                                    const std::string& scheda) {
  // v starts empty, so the result holds only the diagnostics avvisi_scheda appends for this run
  // and card.
  std::vector<model::diagnostica> v;
  checks::avvisi_scheda(treno, scheda, v);
  return v;
}

// Replaces only the first occurrence. A pattern that is not found fails the test and leaves the
// string unchanged.
std::string sostituisci(std::string s, const std::string& da, const std::string& a) {
  const auto p = s.find(da);
  EXPECT_NE(p, std::string::npos) << da;
  if (p != std::string::npos) s.replace(p, da.size(), a);
  return s;
}

// The embedded scenario and the guide's example must both give no warnings. Each case then changes
// one detail and expects a W17 on the given card line, with the given words in its message.
TEST(Scheda, LeDifferenzeDallaCorsaSonoAvvisiAllaRigaDellaScheda) {
  const build::scenario_portato emb = build::scenario_incorporato();
  EXPECT_TRUE(avvisi_della_scheda(emb.treno, emb.scheda).empty())
      << "the embedded card agrees with its run";
  const std::string treno = prova::leggi_file(valletta().treno),
                    scheda = prova::leggi_file(valletta().scheda);
  EXPECT_TRUE(avvisi_della_scheda(treno, scheda).empty()) << "the guide's card agrees with its run";

  struct caso {
    const char* nome;
    std::string treno, scheda;
    std::size_t linea;   // of the card, 1-based
    const char* parole;  // in the message
  } casi[] = {
      {"a departure one minute off", treno,
       sostituisci(scheda, " 9:05      9:06 ", " 9:05      9:07 "), 20, "9:07"},
      {"a stop missing", treno, sostituisci(scheda, "| BETA      ", "| BIVIO     "), 23,
       "does not show it"},
      {"a stop at no station", treno, sostituisci(scheda, "| BETA      ", "| BIVIO     "), 20,
       "no station of that name"},
      {"a stop shown as passed", treno, sostituisci(scheda, " 9:05      9:06 ", "      9:06      "),
       20, "passing"},
      {"the last arrival", sostituisci(treno, "9,12, 0, GAMMA", "9,13, 0, GAMMA"), scheda, 23,
       "9:12"},
      {"a stop the run passes",
       sostituisci(treno, "   60,   9, 6, 0, BETA", "    0,   0, 0, 0, BETA"), scheda, 20,
       "which the train run passes"},
  };
  // Renaming BETA to BIVIO on the card yields warnings on two lines, 23 and 20, so it appears as
  // two cases.
  for (const caso& c : casi) {
    bool visto = false;
    for (const model::diagnostica& d : avvisi_della_scheda(c.treno, c.scheda)) {
      EXPECT_EQ(d.codice, model::w_scheda_diversa) << c.nome;
      EXPECT_EQ(d.testo, model::testo_sorgente::scheda) << c.nome;
      // The card line is the count of newlines before the warning's start offset, plus one. An
      // offset inside the first line gives 1.
      const std::size_t linea =
          static_cast<std::size_t>(
              std::count(c.scheda.begin(),
                         c.scheda.begin() + static_cast<std::ptrdiff_t>(d.riga.inizio), '\n')) +
          1;
      // Other warnings may appear as well; the case passes if any warning matches both the line
      // and the words.
      if (linea == c.linea && d.messaggio.find(c.parole) != std::string::npos) visto = true;
    }
    EXPECT_TRUE(visto) << c.nome;
  }
}

TEST(Scheda, PackMostraGliAvvisiEImpacchetta) {
  scenario_file s = valletta();
  prova::cartella_temporanea d;
  const fs::path scheda = d.path() / "scheda.txt";
  prova::scrivi_file(
      scheda, sostituisci(prova::leggi_file(s.scheda), " 9:05      9:06 ", " 9:05      9:07 "));
  s.scheda = scheda.string();
  std::string out, err;
  EXPECT_EQ(esegui(tool, argomenti_pack(s, (d.path() / "uscita").string()), &out, &err), 0) << err;
  EXPECT_NE(err.find(scheda.string() + ":20:"), std::string::npos) << err;
  EXPECT_NE(err.find("warning[W17]"), std::string::npos) << err;
  EXPECT_TRUE(fs::exists(d.path() / "uscita" / "R90001"));
}

// --- the timetable card written from the train run ----------------------------

// The card `card` writes beside the embedded scenario's run agrees with it
// (no W17), in the documents' line ends, under the run's NAME_CODE.
TEST(Carta, DallaCorsaIncorporataNessunAvviso) {
  const build::scenario_portato emb = build::scenario_incorporato();
  prova::cartella_temporanea d;
  // The run is saved as NAME_CODE- with a space inside the name. card writes
  // NAME_CODE_scheda_treno.txt beside it and prints that path.
  const fs::path corsa = d.path() / "LORVENA-CASTIRO _R47093-.txt";
  prova::scrivi_file(corsa, emb.treno);
  std::string out, err;
  ASSERT_EQ(esegui(tool, {"card", "--run", corsa.string()}, &out, &err), 0) << err;
  const fs::path carta = d.path() / "LORVENA-CASTIRO _R47093_scheda_treno.txt";
  EXPECT_EQ(out, "wrote " + carta.string() + "\n");
  const std::string scheda = prova::leggi_file(carta);
  EXPECT_TRUE(avvisi_della_scheda(emb.treno, scheda).empty()) << scheda;
  std::string senza_crlf = scheda;
  // Removes every CR LF pair; any CR or LF left after that is a bare line end.
  for (std::size_t p; (p = senza_crlf.find("\r\n")) != std::string::npos;) senza_crlf.erase(p, 2);
  EXPECT_EQ(senza_crlf.find_first_of("\r\n"), std::string::npos) << "CR LF line ends only";
  // Each stop shows its arrival on the left and its departure on the right. The first stop shows a
  // departure only, and the last an arrival only.
  EXPECT_NE(scheda.find("|12:40     12:41 |"), std::string::npos) << "arrival, then departure";
  EXPECT_NE(scheda.find("|          12:30 |"), std::string::npos) << "the first departure";
  EXPECT_NE(scheda.find("|14:32           |"), std::string::npos) << "the last arrival";
}

// Names with Windows-1252 letters stay the run's bytes; a station passed is
// on the card with no time, and a stop of 90 s arrives the minute before.
TEST(Carta, StazionePassataENomiConAccenti) {
  // Four stations, with names in the run's raw bytes; one name contains a bar, the card's column
  // separator. The second station has zeros in its time fields.
  const std::string treno =
      "[generale]\r\n"
      "orologio, 7, 0, 0\r\n"
      "[stazioni]\r\n"
      "stazione,     0, 8, 400, 1,0,0, 0,0,0, 0,0,0,  1,  7, 5, 0, Citt\xE0 Alta\r\n"
      "stazione,  4250, 4, 200, 0,0,0, 0,0,0, 0,0,0,  0,  0, 0, 0, Ponte \xABVecchio\xBB\r\n"
      "stazione,  9000, 4, 200, 0,0,0, 0,0,0, 0,0,0, 90,  7,14,30, \xC8ze|Nord\r\n"
      "stazione, 12000,22, 400, 0,0,0, 0,0,0, 0,0,0, 60,  7,21, 0, Fin\xE9\r\n"
      "[fine]\r\n";
  prova::cartella_temporanea d;
  const fs::path corsa = d.path() / "corsa.txt", carta = d.path() / "carta.txt";
  prova::scrivi_file(corsa, treno);
  std::string err;
  // For a run named corsa.txt, card exits 64 and asks for --out.
  EXPECT_EQ(esegui(tool, {"card", "--run", corsa.string()}, nullptr, &err), 64);
  EXPECT_NE(err.find("name the card with --out"), std::string::npos) << err;
  ASSERT_EQ(esegui(tool, {"card", "--run", corsa.string(), "--out", carta.string()}, nullptr, &err),
            0)
      << err;
  // The bar in the name is written as '/' on the card, and card reports it.
  EXPECT_NE(err.find("written as '/'"), std::string::npos) << err;
  const std::string scheda = prova::leggi_file(carta);
  EXPECT_NE(scheda.find("|   0+000  |     | Citt\xE0 Alta                 |           7:05 |"),
            std::string::npos)
      << scheda;
  // The passed station is on the card with an empty time column.
  EXPECT_NE(scheda.find("|   4+250  |     | Ponte \xABVecchio\xBB            |                |"),
            std::string::npos)
      << scheda;
  EXPECT_NE(scheda.find("| \xC8ze/Nord                   | 7:13      7:14 |"), std::string::npos)
      << scheda;
  EXPECT_NE(scheda.find("| Fin\xE9                       | 7:21           |"), std::string::npos)
      << scheda;
  // The station whose name held a bar is the only difference.
  std::size_t avvisi = 0;
  // Exactly two warnings, both naming Nord, because the card's '/' no longer matches the run's
  // '|'. With '-' in both texts, the pair gives no warning.
  for (const model::diagnostica& v : avvisi_della_scheda(treno, scheda)) {
    ++avvisi;
    EXPECT_NE(v.messaggio.find("Nord"), std::string::npos) << v.messaggio;
  }
  EXPECT_EQ(avvisi, 2u);
  EXPECT_TRUE(avvisi_della_scheda(sostituisci(treno, "|", "-"),
                                  sostituisci(scheda, "\xC8ze/Nord", "\xC8ze-Nord"))
                  .empty());
}

// A card that is there already is kept unless --force is given.
TEST(Carta, UnaSchedaEsistenteRestaSenzaForce) {
  const build::scenario_portato emb = build::scenario_incorporato();
  prova::cartella_temporanea d;
  const fs::path corsa = d.path() / "VALLE_R7-.txt", carta = d.path() / "VALLE_R7_scheda_treno.txt";
  prova::scrivi_file(corsa, emb.treno);
  prova::scrivi_file(carta, "la mia scheda\r\n");
  std::string err;
  // When the card already exists, card exits 73 and mentions --force, and the card's content is
  // untouched. With --force it is replaced by a card that contains "TRENO R7".
  EXPECT_EQ(esegui(tool, {"card", "--run", corsa.string()}, nullptr, &err), 73);
  EXPECT_NE(err.find("--force"), std::string::npos) << err;
  EXPECT_EQ(prova::leggi_file(carta), "la mia scheda\r\n");
  ASSERT_EQ(esegui(tool, {"card", "--run", corsa.string(), "--force"}, nullptr, &err), 0) << err;
  EXPECT_NE(prova::leggi_file(carta).find("TRENO R7"), std::string::npos);
  // Only the run and the card remain, so overwriting leaves no temporary file behind.
  EXPECT_EQ(contenuto(d.path()),
            (std::vector<std::string>{"VALLE_R7-.txt", "VALLE_R7_scheda_treno.txt"}))
      << "no temporary left";
  // A run file that does not exist gives exit 66.
  EXPECT_EQ(esegui(tool,
                   {"card", "--run", (d.path() / "nessuna-.txt").string(), "--out",
                    (d.path() / "x.txt").string()},
                   nullptr, &err),
            66);
}

}  // namespace
