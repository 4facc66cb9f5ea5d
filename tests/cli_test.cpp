// The two executables end to end: the builder in its own folder, and the
// authoring tool's build, example and compile verbs.
#include <gtest/gtest.h>

#include <filesystem>

#include "build/build.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using prova::esegui;

// Both paths come from macros the build defines: dati is the folder of text fixtures, and tool is
// the authoring executable that most esegui calls below start.
const std::string dati = SB_TESTDATA;
const std::string tool = SB_TOOL_PATH;

// The three files a build writes for the embedded scenario, each named after the scenario name
// (space before the underscore included) and, for two of them, its code.
const char* const uscite[] = {"LORVENA-CASTIRO _linea.dat", "LORVENA-CASTIRO _R47093.sim",
                              "LORVENA-CASTIRO _R47093.dat"};
// The three text documents a build writes beside its outputs; `example` writes them too.
const char* const documenti[] = {"LORVENA-CASTIRO _R47093_note.txt",
                                 "LORVENA-CASTIRO _R47093_rallentamenti.txt",
                                 "LORVENA-CASTIRO _R47093_scheda_treno.txt"};
// The two texts `example` writes, a line description and a train run; the run's name ends in "-"
// before ".txt".
const char* const testi[] = {"LORVENA-CASTIRO _linea.txt", "LORVENA-CASTIRO _R47093-.txt"};

// Lists only the bare names of the folder's direct entries, sorted so comparisons do not depend on
// the order the directory iterator yields them.
std::vector<std::string> contenuto(const fs::path& d) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

// The sorted listing a build folder should hold: the three outputs and three documents, plus the
// builder itself when it ran from that folder, so 7 names for true and 6 for false.
std::vector<std::string> attesi_dopo_build(bool con_eseguibile) {
  std::vector<std::string> n(std::begin(uscite), std::end(uscite));
  n.insert(n.end(), std::begin(documenti), std::end(documenti));
  if (con_eseguibile) n.push_back("R47093");
  std::sort(n.begin(), n.end());
  return n;
}

// The builder, copied under the name R47093, must write into the folder it sits in even when its
// working directory is elsewhere.
TEST(Eseguibile, CostruisceNellaSuaCartella) {
  prova::cartella_temporanea d;
  // The copy's name is expected in the listing afterwards, so the builder is left beside what it
  // wrote.
  fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  std::string out, err;
  // Started from elsewhere: it works in its own folder, not the current one.
  EXPECT_EQ(
      esegui((d.path() / "R47093").string(), {}, &out, &err, fs::temp_directory_path().string()), 0)
      << err;
  // The builder's only output is this line on stdout; stderr must stay empty.
  EXPECT_EQ(out, "Attendere\n");
  EXPECT_EQ(err, "");
  EXPECT_EQ(contenuto(d.path()), attesi_dopo_build(true));
}

// The tool's `build` verb must give the same bytes as the standalone builder, in a folder holding
// older files of the same names.
TEST(ToolBuild, StessiByteDellEseguibileESostituisceIPrecedenti) {
  prova::cartella_temporanea a, b;
  fs::copy_file(SB_BUILDER_PATH, a.path() / "R47093");
  // The builder's own run in a is the reference for the comparisons below.
  ASSERT_EQ(esegui((a.path() / "R47093").string(), {}), 0);
  // Earlier, longer files of the same names are replaced whole.
  for (const char* f : uscite) prova::scrivi_file(b.path() / f, std::string(3000000, 'x'));
  std::string out, err;
  ASSERT_EQ(esegui(tool, {"build", "--out", b.str()}, &out, &err), 0) << err;
  // No executable sits in b, and the placeholders must not have left any other name behind.
  EXPECT_EQ(contenuto(b.path()), attesi_dopo_build(false));
  for (const char* f : uscite)
    EXPECT_EQ(prova::leggi_file(a.path() / f), prova::leggi_file(b.path() / f)) << f;
  for (const char* f : documenti)
    EXPECT_EQ(prova::leggi_file(a.path() / f), prova::leggi_file(b.path() / f)) << f;
}

// `build` into a folder where `example` wrote texts the author then edited:
// refused, nothing written or deleted, unless --force; unedited ones are fine.
TEST(ToolBuild, NonSovrascriveTestiModificati) {
  // Starts from the texts `example` writes, as an author would.
  prova::cartella_temporanea d;
  ASSERT_EQ(esegui(tool, {"example", "--out", d.str()}), 0);
  std::string out, err;
  // Unedited example texts do not stop a build.
  ASSERT_EQ(esegui(tool, {"build", "--out", d.str()}, &out, &err), 0) << err;
  // Writes the texts again, so each case below starts from exactly what `example` writes, whatever
  // the build left behind.
  ASSERT_EQ(esegui(tool, {"example", "--out", d.str()}), 0);
  // One text and one document are covered, so both kinds are protected from being overwritten.
  for (const char* f : {testi[1], documenti[0]}) {
    SCOPED_TRACE(f);
    // Appending a line makes the file differ from what this run would write.
    prova::scrivi_file(d.path() / f, prova::leggi_file(d.path() / f) + "edited\r\n");
    // The listing taken now proves below that the refused build neither wrote nor deleted any
    // file.
    const auto prima = contenuto(d.path());
    EXPECT_EQ(esegui(tool, {"build", "--out", d.str()}, &out, &err), build::uscita_errore_file);
    EXPECT_EQ(err, "scenario-tool: " + (d.path() / f).string() +
                       ": differs from the text this run writes (edited since it was written?): "
                       "not replaced unless "
                       "forced\n");
    // The refused build left the folder as it was: no name added or removed.
    EXPECT_EQ(contenuto(d.path()), prima);
    EXPECT_NE(prova::leggi_file(d.path() / f).find("edited"), std::string::npos);
    // Restores the edited file before the next case, so each case has a single edit.
    ASSERT_EQ(esegui(tool, {"example", "--out", d.str()}), 0);
  }
  // With --force an edited text no longer blocks the build, and the line description text is gone
  // afterwards.
  prova::scrivi_file(d.path() / testi[0], "edited");
  EXPECT_EQ(esegui(tool, {"build", "--out", d.str(), "--force"}, &out, &err), 0) << err;
  EXPECT_FALSE(fs::exists(d.path() / testi[0]));
}

// `example` writes the two texts and the same three documents a build writes.
TEST(ToolExample, ScriveITestiComeIlBuilder) {
  prova::cartella_temporanea d;
  std::string err;
  ASSERT_EQ(esegui(tool, {"example", "--out", d.str()}, nullptr, &err), 0) << err;
  std::vector<std::string> attesi(std::begin(testi), std::end(testi));
  attesi.insert(attesi.end(), std::begin(documenti), std::end(documenti));
  std::sort(attesi.begin(), attesi.end());
  EXPECT_EQ(contenuto(d.path()), attesi);
  // Compiling what example wrote gives what the build gives.
  prova::cartella_temporanea e, f;
  // The run text is named NAME_CODE-.txt after the line description, so compile takes the name and
  // code from the texts' names, and its output file names match those of the build.
  ASSERT_EQ(esegui(tool, {"compile", "--line", (d.path() / testi[0]).string(), "--run",
                          (d.path() / testi[1]).string(), "--out", e.str()}),
            0);
  ASSERT_EQ(esegui(tool, {"build", "--out", f.str()}), 0);
  for (const char* u : uscite)
    EXPECT_EQ(prova::leggi_file(e.path() / u), prova::leggi_file(f.path() / u)) << u;
  // Compile reads the texts and does not remove them.
  EXPECT_TRUE(fs::exists(d.path() / testi[0]));  // the author's texts stay
}

// A text that is missing ends compile before it writes anything: not even the
// output folder is made.
TEST(Compile, UnTestoMancanteNonScriveNulla) {
  // The output folder is a subfolder that does not exist yet; the check at the end shows compile
  // never created it.
  prova::cartella_temporanea d;
  const std::string dentro = (d.path() / "uscite").string();
  std::string out, err;
  // A missing input ends with exit status 66; with --json the error also goes to stdout, with an
  // empty list of written files.
  EXPECT_EQ(esegui(tool,
                   {"compile", "--line", dati + "/piccola_linea.txt", "--run", dati + "/manca.txt",
                    "--out", dentro, "--json"},
                   &out, &err),
            66);
  // The message on stderr is the path followed by the system's reason.
  EXPECT_EQ(err, "scenario-tool: " + dati + "/manca.txt: No such file or directory\n");
  EXPECT_EQ(out, "{\"error\": {\"file\": \"" + dati +
                     "/manca.txt\", \"reason\": \"No such file or directory\"}, "
                     "\"written\": []}\n");
  EXPECT_TRUE(fs::is_empty(d.path()));
}

// Outputs from an earlier run, each holding "precedente", must survive a compile that stops on an
// error.
TEST(Compile, IlFermoLasciaIntatteLeUscitePrecedenti) {
  prova::cartella_temporanea d;
  for (const char* f : uscite) prova::scrivi_file(d.path() / f, "precedente");
  std::string err;
  // This line description makes compile stop with exit status 2, before any output file is
  // replaced.
  EXPECT_EQ(esegui(tool,
                   {"compile", "--line", dati + "/linea_cartello_a_zero.txt", "--run",
                    dati + "/piccola_corsa.txt", "--out", d.str()},
                   nullptr, &err),
            2);
  // The leading space keeps the match on the error's own label.
  EXPECT_NE(err.find(" Errore n. 1250"), std::string::npos) << err;
  for (const char* f : uscite) EXPECT_EQ(prova::leggi_file(d.path() / f), "precedente");
}

// --no-plan leaves the existing plan file (uscite[0]) untouched, yet still writes the other
// outputs.
TEST(Compile, SenzaPianoNonScriveIlFileDelPiano) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / uscite[0], "piano precedente");
  ASSERT_EQ(esegui(tool, {"compile", "--line", dati + "/piccola_linea.txt", "--run",
                          dati + "/piccola_corsa.txt", "--out", d.str(), "--no-plan"}),
            0);
  EXPECT_EQ(prova::leggi_file(d.path() / uscite[0]), "piano precedente");
  // This small run gives a data file of exactly 15 * 241 = 3615 bytes.
  EXPECT_EQ(prova::leggi_file(d.path() / uscite[2]).size(), 15u * 241);
}

// A chosen name with a non-ASCII letter and a trailing space names the files as given; the record
// file is "name_code.sim" and the line file "name_linea.dat".
TEST(Compile, NomeECodiceScelti) {
  prova::cartella_temporanea d;
  std::string out;
  ASSERT_EQ(
      esegui(tool,
             {"compile", "--line", dati + "/piccola_linea.txt", "--run",
              dati + "/piccola_corsa.txt", "--out", d.str(), "--name", "Prova è ", "--code", "X1"},
             &out),
      0);
  EXPECT_TRUE(fs::exists(d.path() / "Prova è _X1.sim"));
  EXPECT_TRUE(fs::exists(d.path() / "Prova è _linea.dat"));
  // The name is stored in Windows-1252 in the record file.
  std::string sim = prova::leggi_file(d.path() / "Prova è _X1.sim");
  // Inside the record file the "è" is stored as the single Windows-1252 byte 0xE8, not in UTF-8.
  EXPECT_NE(sim.find("Prova \xE8 "), std::string::npos);
}

// Without --name and --code the names come from texts named as the builder
// names them, and the run says where they came from.
TEST(Compile, NomeECodiceDaiNomiDeiTesti) {
  // Each case gives the two texts' names, any extra options, the package file expected and the
  // exact stderr expected.
  struct {
    std::string linea, corsa;
    std::vector<std::string> opzioni;
    std::string pacchetto, detto;
  } casi[] = {
      {"MONTEBRUNO_linea.txt",
       "MONTEBRUNO_R12345-.txt",
       {},
       "MONTEBRUNO_R12345.sim",
       "scenario name \"MONTEBRUNO\" and code \"R12345\", from the texts' names\n"},
      {"Monte Bruno _LINEA.TXT",
       "Monte Bruno _R1_2-.TXT",
       {},
       "Monte Bruno _R1_2.sim",
       "scenario name \"Monte Bruno \" and code \"R1_2\", from the texts' names\n"},
      {"MONTEBRUNO_linea.txt",
       "MONTEBRUNO_R12345-.txt",
       {"--code", "X9"},
       "MONTEBRUNO_X9.sim",
       "scenario name \"MONTEBRUNO\", from the texts' names\n"},
      {"MONTEBRUNO_linea.txt",
       "MONTEBRUNO_R12345-.txt",
       {"--name", "A", "--code", "B"},
       "A_B.sim",
       ""},
      {"MONTEBRUNO_linea.txt",
       "ALTRO_R12345-.txt",
       {},
       "LORVENA-CASTIRO _R47093.sim",
       "scenario name \"LORVENA-CASTIRO \" and code \"R47093\", the embedded scenario's: the train "
       "run is not "
       "named MONTEBRUNO_CODE-.txt after the line description (--name and --code choose them)\n"},
      {"linea.txt",
       "corsa.txt",
       {"--name", "A"},
       "A_R47093.sim",
       "scenario code \"R47093\", the embedded scenario's: the line description is not named "
       "NAME_linea.txt "
       "(--name and --code choose them)\n"},
  };
  // For example, "Monte Bruno _R1_2-.TXT" beside "Monte Bruno _LINEA.TXT" gives the name "Monte
  // Bruno " and the code "R1_2": the extension case does not matter. When the prefixes differ, the
  // embedded scenario's name and code are used.
  for (const auto& k : casi) {
    SCOPED_TRACE(k.linea + " " + k.corsa);
    prova::cartella_temporanea d;
    // The fixture contents are copied under the case's file names, since only the names differ
    // from case to case.
    prova::scrivi_file(d.path() / k.linea, prova::leggi_file(dati + "/piccola_linea.txt"));
    prova::scrivi_file(d.path() / k.corsa, prova::leggi_file(dati + "/piccola_corsa.txt"));
    std::vector<std::string> args = {"compile",
                                     "--line",
                                     (d.path() / k.linea).string(),
                                     "--run",
                                     (d.path() / k.corsa).string(),
                                     "--out",
                                     (d.path() / "out").string()};
    // Options follow --out, so their order after it does not matter.
    args.insert(args.end(), k.opzioni.begin(), k.opzioni.end());
    std::string out, err;
    ASSERT_EQ(esegui(tool, args, &out, &err), 0) << err;
    EXPECT_EQ(err, k.detto);
    EXPECT_TRUE(fs::exists(d.path() / "out" / k.pacchetto));
    // With --json the object alone speaks.
    args.push_back("--json");
    ASSERT_EQ(esegui(tool, args, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
  }
}

// --deny-warnings: a warning, and nothing is written, not even the folder;
// errors alone write the package as ever. The diagnostics end with a line
// that sums them up.
TEST(Compile, NegaAvvisiERiassunto) {
  // Each case gives a train run, whether --deny-warnings is set, the exit status, whether the
  // output folder appears, and the last line stderr must end with.
  const std::string linea = dati + "/piccola_linea.txt";
  struct {
    std::string corsa;
    bool nega;
    int uscita;
    bool scritto;
    std::string ultima;
  } casi[] = {
      {dati + "/avvisi/treno_lettere.txt", false, 0, true, "compiled with 2 warnings"},
      {dati + "/avvisi/treno_lettere.txt", true, 1, false,
       "2 warnings and --deny-warnings: nothing written"},
      {dati + "/corsa_segnale_occupato.txt", true, 1, true, "compiled with 1 error"},
      {dati + "/piccola_corsa.txt", true, 0, true, ""},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.corsa + (k.nega ? " --deny-warnings" : ""));
    prova::cartella_temporanea d;
    const fs::path dentro = d.path() / "out";
    std::vector<std::string> args = {"compile",       "--line", linea, "--run",  k.corsa, "--out",
                                     dentro.string(), "--name", "A",   "--code", "B"};
    if (k.nega) args.push_back("--deny-warnings");
    std::string out, err;
    EXPECT_EQ(esegui(tool, args, &out, &err), k.uscita) << err;
    EXPECT_EQ(fs::exists(dentro), k.scritto);
    // Stdout carries the report exactly when the package was written.
    EXPECT_EQ(out.empty(), !k.scritto) << out;
    // Finds the start of the last stderr line by searching for the newline before the final one.
    // For "a\nb\n" the size is 4, rfind('\n', 2) gives 1, and substr(2) is "b\n"; npos means a
    // single line.
    const std::size_t a = err.size() > 1 ? err.rfind('\n', err.size() - 2) : std::string::npos;
    EXPECT_EQ(err.empty() ? "" : err.substr(a == std::string::npos ? 0 : a + 1),
              k.ultima.empty() ? "" : k.ultima + "\n");
    args.push_back("--json");
    EXPECT_EQ(esegui(tool, args, &out, &err), k.uscita) << err;
    // The refusal text must appear only when nothing was written. When written, both sides are
    // npos; otherwise it must sit where the first "refused" key sits.
    EXPECT_EQ(out.find("\"refused\": \"2 warnings and --deny-warnings: nothing written\""),
              k.scritto ? std::string::npos : out.find("\"refused\""))
        << out;
    if (!k.scritto) {
      // When refused, the list of written files is empty and comes just before the refusal.
      EXPECT_NE(out.find("\"written\": [], \"refused\""), std::string::npos) << out;
    }
  }
}

// Each usage error exits with 64 and explains itself on stderr: no verb, an unknown verb, build
// without --out, --out without a value, compile without --run, an unknown option.
TEST(RigaDiComando, ErroriDUso) {
  struct {
    std::vector<std::string> args;
  } casi[] = {{{}},
              {{"volare"}},
              {{"build"}},
              {{"build", "--out"}},
              {{"compile", "--line", "a"}},
              {{"build", "--zzz", "x"}}};
  for (const auto& k : casi) {
    std::string out, err;
    EXPECT_EQ(esegui(tool, k.args, &out, &err), 64);
    EXPECT_FALSE(err.empty());
  }
  std::string out;
  // --help exits with 0 and prints to stdout; each verb's own help lists that verb's options.
  EXPECT_EQ(esegui(tool, {"--help"}, &out), 0);
  EXPECT_NE(out.find("usage: scenario-tool"), std::string::npos);
  EXPECT_EQ(esegui(tool, {"compile", "--help"}, &out), 0);
  EXPECT_NE(out.find("--no-plan"), std::string::npos);
}

}  // namespace
