// What an author (or someone less kind) can hand the two executables: names
// that try to be paths, inputs that are not files, signals and limits, two
// runs in one folder. Nothing is written where it must not be, nothing is
// left half-replaced, nothing is left behind.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>

#include "build/build.hpp"
#include "support/fixture.hpp"
#include "tool/uscite.hpp"

namespace {

namespace fs = std::filesystem;
using prova::esegui;

const std::string dati = SB_TESTDATA;
const std::string tool = SB_TOOL_PATH;
const std::string linea = dati + "/piccola_linea.txt";
const std::string corsa = dati + "/piccola_corsa.txt";
const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);

std::vector<std::string> contenuto(const fs::path& d) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

bool nessun_temporaneo(const fs::path& d) {
  for (const auto& n : contenuto(d))
    if (n.find(".tmp-") != std::string::npos) return false;
  return true;
}

std::size_t righe_di(const std::string& s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

// ---- names ------------------------------------------------------------------

TEST(Nomi, NomeECodiceNonSonoPercorsi) {
  const char* cattivi[] = {"../x",   "a/b",       "/tmp/assoluto", "a\\b",      "..",  "x..y",
                           "a\x01z", "a\x1b[31m", "a\x7f",         "a\xc2\x9b", "a:b", "a*b",
                           "a?b",    "a|b",       "a\"b",          "a<b",       "a>b"};
  for (const char* opzione : {"--name", "--code"}) {
    for (const char* nome : cattivi) {
      SCOPED_TRACE(std::string(opzione) + " " + nome);
      prova::cartella_temporanea d;
      const std::string uscite = (d.path() / "out").string();
      std::string err;
      EXPECT_EQ(
          esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", uscite, opzione, nome},
                 nullptr, &err),
          tool::uscita_uso);
      EXPECT_EQ(righe_di(err), 1u) << err;
      EXPECT_NE(err.find("is a name, not a path"), std::string::npos) << err;
      // Shown escaped: no control character reaches the terminal.
      for (char c : err.substr(0, err.size() - 1))
        EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << err;
      EXPECT_TRUE(fs::is_empty(d.path())) << "written although refused";
      EXPECT_EQ(esegui(tool, {"plot", "--dir", uscite, "--out", uscite + ".svg", opzione, nome},
                       nullptr, &err),
                tool::uscita_uso);
    }
  }
}

// The temporary name does not lengthen the target's: the longest name the
// file system takes for the outputs is written.
TEST(Nomi, UnNomeLungoQuantoIlSistemaConsente) {
  prova::cartella_temporanea d;
  const std::string nome(255 - std::string("_R47093.sim").size(), 'n');
  std::string err;
  ASSERT_EQ(
      esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", d.str(), "--name", nome},
             nullptr, &err),
      0)
      << err;
  EXPECT_EQ(
      contenuto(d.path()),
      (std::vector<std::string>{nome + "_R47093.dat", nome + "_R47093.sim", nome + "_linea.dat"}));
}

// Names that make a file name beyond the limit, or hold a character the
// package's code page lacks: refused with 64 before any work, nothing written.
TEST(Nomi, RifiutatiPrimaDiOgniLavoro) {
  const struct {
    const char* caso;
    std::vector<std::string> opzioni;
    const char* motivo;
  } casi[] = {
      {"a name one byte too long", {"--name", std::string(245, 'n')}, "a file name of 256 bytes"},
      {"a code that makes the record file's name too long",
       {"--name", std::string(200, 'n'), "--code", std::string(60, 'c')},
       "a file name of 265 bytes"},
      {"a name the plan file's name makes too long",
       {"--name", std::string(246, 'n'), "--code", ""},
       "a file name of 256 bytes"},
      {"Chinese characters", {"--code", "中文"}, "'中' is not a Windows-1252 character"},
      {"Japanese characters", {"--name", "日本"}, "'日' is not a Windows-1252 character"},
      {"bytes that are not UTF-8",
       {"--name",
        "a\xe8"
        "b"},
       "not UTF-8"},
      // A later run would take these files for its own leftovers and remove them.
      {"a name kept-aside files take",
       {"--name", ".tmp-prima-Valle"},
       "\".tmp-prima-Valle_linea.txt\", which the tool keeps"},
      {"a name a killed run's temporary file takes",
       {"--name", ".tmp-7ffffffe-Valle"},
       "which the tool keeps"},
      {"a temporary's name in capitals", {"--name", ".TMP-x"}, "which the tool keeps"},
      {"the journal's name", {"--name", ".sostituzione-pacchetto"}, "which the tool keeps"},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    prova::cartella_temporanea d;
    std::vector<std::string> args = {
        "compile", "--line", linea, "--run", corsa, "--out", (d.path() / "out").string()};
    args.insert(args.end(), k.opzioni.begin(), k.opzioni.end());
    std::string err;
    EXPECT_EQ(esegui(tool, args, nullptr, &err), tool::uscita_uso);
    EXPECT_EQ(righe_di(err), 1u) << err;
    EXPECT_NE(err.find(k.motivo), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(d.path())) << "written although refused";
  }
  // `pack` names the builder it writes by the code: the same names are refused.
  for (const char* codice : {".sostituzione-pacchetto", ".tmp-0000abcd-x"}) {
    SCOPED_TRACE(codice);
    prova::cartella_temporanea d;
    std::string err;
    EXPECT_EQ(esegui(tool,
                     {"pack", "--line", linea, "--run", corsa, "--card", linea, "--slowdowns",
                      linea, "--notes", linea, "--out", d.str(), "--code", codice},
                     nullptr, &err),
              tool::uscita_uso);
    EXPECT_NE(err.find("which the tool keeps"), std::string::npos) << err;
    EXPECT_TRUE(fs::is_empty(d.path())) << "written although refused";
  }
  // Every character of Windows-1252 is a name's.
  prova::cartella_temporanea d;
  std::string err;
  EXPECT_EQ(esegui(tool,
                   {"compile", "--line", linea, "--run", corsa, "--out", d.str(), "--name",
                    "Frèjus €", "--code", "Ž1"},
                   nullptr, &err),
            0)
      << err;
  EXPECT_TRUE(fs::exists(d.path() / "Frèjus €_Ž1.sim"));
}

// ---- inputs -----------------------------------------------------------------

TEST(Ingressi, SoloFileRegolariEntroIlLimite) {
  prova::cartella_temporanea d;
  fs::create_directory(d.path() / "cartella");
  ASSERT_EQ(::mkfifo((d.path() / "tubo").c_str(), 0666), 0);
  {
    // Sparse: 65 MiB that take no room.
    std::ofstream grande(d.path() / "grande.txt");
    grande.seekp((65 << 20) - 1);
    grande.put('\n');
  }
  struct {
    const char* nome;
    std::string percorso;
    const char* motivo;
  } casi[] = {
      {"missing", (d.path() / "manca.txt").string(), "No such file"},
      {"a folder", (d.path() / "cartella").string(), "Is a directory"},
      {"a pipe with no writer", (d.path() / "tubo").string(), "not a regular file"},
      {"a device that never ends", "/dev/zero", "not a regular file"},
      {"beyond the limit", (d.path() / "grande.txt").string(), "too large"},
  };
  for (const auto& k : casi) {
    for (bool come_linea : {true, false}) {
      SCOPED_TRACE(std::string(k.nome) + (come_linea ? " as --line" : " as --run"));
      prova::cartella_temporanea out;
      const std::string uscite = (out.path() / "out").string();
      std::string err;
      EXPECT_EQ(esegui(tool,
                       {"compile", "--line", come_linea ? k.percorso : linea, "--run",
                        come_linea ? corsa : k.percorso, "--out", uscite},
                       nullptr, &err),
                66);
      EXPECT_EQ(righe_di(err), 1u) << err;
      EXPECT_EQ(err.rfind("scenario-tool: " + k.percorso + ": ", 0), 0u) << err;
      EXPECT_NE(err.find(k.motivo), std::string::npos) << err;
      EXPECT_TRUE(fs::is_empty(out.path()));
    }
  }
}

TEST(Ingressi, UnTestoIlleggibileLasciaIlPacchettoPrecedente) {
  if (!prova::come_utente_normale()) GTEST_SKIP() << "no way to run as an ordinary user here";
  prova::cartella_temporanea d;
  const fs::path segreto = d.path() / "segreto.txt";
  fs::copy_file(corsa, segreto);
  fs::permissions(segreto, fs::perms::none);
  const fs::path out = d.path() / "out";
  fs::create_directory(out);
  for (const auto& n : {nomi.piano, nomi.record, nomi.celle})
    prova::scrivi_file(out / n, "earlier " + n);
  prova::cedi_a_utente(out);
  std::string err;
  EXPECT_EQ(
      prova::esegui_come_utente(
          tool, {"compile", "--line", linea, "--run", segreto.string(), "--out", out.string()},
          nullptr, &err),
      66);
  EXPECT_EQ(err, "scenario-tool: " + segreto.string() + ": Permission denied\n");
  for (const auto& n : {nomi.piano, nomi.record, nomi.celle})
    EXPECT_EQ(prova::leggi_file(out / n), "earlier " + n);
}

// Running out of memory is a report and a status, and leaves nothing behind.
TEST(Memoria, SenzaMemoriaUnRapporto) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run under a memory limit";
#else
  // The plan is streamed and the tables are small: what takes memory is a
  // long text (8 million empty lines before the train run's "[generale]"),
  // held with the index of its lines while it is read and checked.
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "lunga.txt", std::string(8000000, '\n') + prova::leggi_file(corsa));
  const fs::path out = d.path() / "out";
  fs::create_directory(out);
  std::string err;
  const int u = esegui("/bin/sh",
                       // 32 MB of address space: the program with the geodata libraries
                       // it maps takes about 14 MB of it before it reads a byte.
                       {"-c", "ulimit -v 32000 && exec \"$@\"", "sh", tool, "compile", "--line",
                        linea, "--run", (d.path() / "lunga.txt").string(), "--out", out.string()},
                       nullptr, &err);
  EXPECT_EQ(u, build::uscita_memoria) << err;
  EXPECT_NE(err.find("not enough memory"), std::string::npos) << err;
  for (const auto& e : fs::directory_iterator(out)) {
    EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
  }
#endif
}

// ---- the builder stops before compiling --------------------------------------

TEST(Builder, UnDocumentoCheNonSiScriveNonLasciaITesti) {
  prova::cartella_temporanea d;
  fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  fs::create_directory(d.path() / nomi.note);
  std::string err;
  EXPECT_EQ(esegui((d.path() / "R47093").string(), {}, nullptr, &err), build::uscita_errore_file);
  EXPECT_NE(err.find(nomi.note + ": Is a directory"), std::string::npos) << err;
  EXPECT_EQ(contenuto(d.path()), (std::vector<std::string>{nomi.note, "R47093"}));
}

// A file-size limit makes the write fail like a full disk: the usual report,
// status 3, no temporary file (the program does not die of SIGXFSZ).
TEST(Interruzioni, IlLimiteDiDimensioneEUnDiscoPieno) {
  for (const bool builder : {true, false}) {
    SCOPED_TRACE(builder ? "R47093" : "scenario-tool build");
    prova::cartella_temporanea d;
    std::vector<std::string> comando = {"-c", "ulimit -f 195 && exec \"$@\"", "sh"};
    if (builder) {
      fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
      comando.push_back((d.path() / "R47093").string());
    } else {
      comando.insert(comando.end(), {tool, "build", "--out", d.str()});
    }
    std::string err;
    EXPECT_EQ(esegui("/bin/sh", comando, nullptr, &err), build::uscita_errore_file) << err;
    EXPECT_NE(err.find(nomi.piano + ": File too large"), std::string::npos) << err;
    EXPECT_TRUE(nessun_temporaneo(d.path())) << ::testing::PrintToString(contenuto(d.path()));
  }
}

// Told to end while files are being written, the program removes its
// temporary files first, then ends by the signal.
TEST(Interruzioni, InterrottoNonLasciaTemporanei) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    prova::cartella_temporanea d;
    prova::scrivi_file(d.path() / "a.dat", "earlier a");
    pid_t pid = ::fork();
    if (pid == 0) {
      auto sys = platform::file_system_nativo();
      platform::errore_file err;
      auto a = sys->crea((d.path() / "a.dat").string(), err);
      auto b = sys->crea((d.path() / "b.dat").string(), err);
      if (!a || !b || !a->scrivi("new a", 5, err) || !a->completa(err) ||
          !b->scrivi("half", 4, err))
        ::_exit(1);
      ::raise(sig);
      ::_exit(2);
    }
    EXPECT_EQ(prova::aspetta(pid), 128 + sig);
    EXPECT_EQ(contenuto(d.path()), std::vector<std::string>{"a.dat"});
    EXPECT_EQ(prova::leggi_file(d.path() / "a.dat"), "earlier a");
  }
}

// A closed standard output (the reader gone) is a write error the program
// reports, not a silent death by SIGPIPE; the builder's status stays the
// package's.
TEST(Interruzioni, UscitaChiusa) {
  prova::cartella_temporanea d;
  fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  const struct {
    const char* caso;
    std::string comando;
    int uscita;
    const char* messaggio;
  } casi[] = {
      {"R47093", "exec \"$1\"/R47093", 0,
       "R47093: standard output: not all of it could be written"},
      {"plot --out -", "exec \"$2\" plot --dir \"$1\" --out -", tool::uscita_scrittura,
       "scenario-tool: standard output: not all of it could be written"},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    std::string err;
    // Standard output is a pipe whose reader has already gone (the
    // builder runs first: plot draws what it built).
    int fd[2];
    ASSERT_EQ(::pipe(fd), 0);
    ::close(fd[0]);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(fd[1], 1);
      const int e = ::open((d.path() / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(e, 2);
      ::execl("/bin/sh", "sh", "-c", k.comando.c_str(), "sh", d.str().c_str(), tool.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fd[1]);
    EXPECT_EQ(prova::aspetta(pid), k.uscita);
    err = prova::leggi_file(d.path() / "err");
    EXPECT_NE(err.find(k.messaggio), std::string::npos) << err;
    if (k.uscita == 0) {
      EXPECT_TRUE(fs::exists(d.path() / nomi.celle));
    }
  }
}

// The name of a temporary file whose writer is gone (a process that has
// ended) and of one whose writer is running (this test).
std::pair<std::string, std::string> nomi_temporanei() {
  const pid_t morto = ::fork();
  if (morto == 0) ::_exit(0);
  EXPECT_EQ(prova::aspetta(morto), 0);
  char orfano[40], vivo[40];
  std::snprintf(orfano, sizeof orfano, ".tmp-%08lx-abcdef", static_cast<unsigned long>(morto));
  std::snprintf(vivo, sizeof vivo, ".tmp-%08lx-abcdef", static_cast<unsigned long>(::getpid()));
  return {orfano, vivo};
}

// The temporary file of a run killed outright (its process gone) is removed
// by the next run that writes into the folder, which says so; that of a
// process still running is left alone.
TEST(Interruzioni, ITemporaneiDiUnaCorsaUccisaTolti) {
  const auto [orfano, vivo] = nomi_temporanei();
  for (const bool builder : {true, false}) {
    SCOPED_TRACE(builder ? "R47093" : "scenario-tool build");
    prova::cartella_temporanea d;
    prova::scrivi_file(d.path() / orfano, std::string(100000, 'x'));
    prova::scrivi_file(d.path() / vivo, "being written");
    std::string err;
    if (builder) {
      fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
      EXPECT_EQ(esegui((d.path() / "R47093").string(), {}, nullptr, &err), 0) << err;
    } else {
      EXPECT_EQ(esegui(tool, {"build", "--out", d.str()}, nullptr, &err), 0) << err;
    }
    EXPECT_NE(err.find(d.str() + ": removed 1 temporary file left by an interrupted run\n"),
              std::string::npos)
        << err;
    EXPECT_FALSE(fs::exists(d.path() / orfano));
    EXPECT_EQ(prova::leggi_file(d.path() / vivo), "being written");
  }
}

// `pack` and `plot --out` write one file each: the temporary file a killed
// one left where they write goes with their next run there, and one of a
// run still going stays.
TEST(Interruzioni, ITemporaneiDiPackEPlotTolti) {
  const auto [orfano, vivo] = nomi_temporanei();
  for (const bool pack : {true, false}) {
    SCOPED_TRACE(pack ? "pack" : "plot --out");
    prova::cartella_temporanea d;
    ASSERT_EQ(esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", d.str()}), 0);
    prova::scrivi_file(d.path() / orfano, std::string(1000, 'x'));
    prova::scrivi_file(d.path() / vivo, "being written");
    std::string err;
    const std::vector<std::string> args =
        pack ? std::vector<std::string>{"pack",  "--line",        linea, "--run",   corsa, "--card",
                                        linea,   "--slowdowns",   linea, "--notes", linea, "--out",
                                        d.str(), "--allow-errors"}
             : std::vector<std::string>{"plot", "--dir", d.str(), "--out",
                                        (d.path() / "route.svg").string()};
    EXPECT_EQ(esegui(tool, args, nullptr, &err), 0) << err;
    EXPECT_FALSE(fs::exists(d.path() / orfano));
    EXPECT_EQ(prova::leggi_file(d.path() / vivo), "being written");
  }
}

// ---- one run per folder ------------------------------------------------------

// A run waits for the folder while someone else holds it, says so, writes
// nothing meanwhile, and then runs to its normal end.
TEST(UnaCorsaPerCartella, AspettaChiTieneLaCartella) {
  struct {
    const char* nome;
    bool builder;
  } casi[] = {{"R47093", true}, {"scenario-tool compile", false}};
  for (const auto& k : casi) {
    SCOPED_TRACE(k.nome);
    prova::cartella_temporanea d, tmp;
    if (k.builder) fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
    const auto prima = contenuto(d.path());
    const int fd = ::open(d.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    const std::string err_file = (tmp.path() / "err").string();
    const pid_t pid =
        k.builder
            ? prova::avvia((d.path() / "R47093").string(), {}, err_file)
            : prova::avvia(tool, {"compile", "--line", linea, "--run", corsa, "--out", d.str()},
                           err_file);
    std::string err;
    for (int i = 0; i < 1000 && err.find("waiting") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      err = prova::leggi_file(err_file);
    }
    EXPECT_NE(err.find("waiting for another"), std::string::npos) << err;
    EXPECT_NE(err.find(d.str()), std::string::npos) << err;
    EXPECT_EQ(contenuto(d.path()), prima) << "written while waiting";
    ::close(fd);
    EXPECT_EQ(prova::aspetta(pid), 0) << prova::leggi_file(err_file);
    EXPECT_TRUE(fs::exists(d.path() / nomi.celle));
    EXPECT_TRUE(nessun_temporaneo(d.path()));
  }
}

// A folder held past the wait: a writing run gives up after --wait seconds
// with status 3, naming who holds the folder, and writes nothing; a reader
// (dump, plot) gives up the same way with status 66. A reader beside another
// reader does not wait, and a writer waits for a reader.
TEST(UnaCorsaPerCartella, UnaCartellaTenutaTroppoALungo) {
  prova::cartella_temporanea pacchetto;
  ASSERT_EQ(esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", pacchetto.str()}),
            0);
  const std::string sim = (pacchetto.path() / nomi.record).string();
  const struct {
    const char* caso;
    int presa;  // LOCK_EX or LOCK_SH, held by this test
    std::vector<std::string> args;
    bool scrive;
    int uscita;
  } casi[] = {
      {"compile",
       LOCK_EX,
       {"compile", "--line", linea, "--run", corsa, "--out", "@", "--wait", "1"},
       true,
       3},
      {"build", LOCK_EX, {"build", "--out", "@", "--wait", "1"}, true, 3},
      {"example without waiting", LOCK_EX, {"example", "--out", "@", "--wait", "0"}, true, 3},
      {"compile while a reader holds it",
       LOCK_SH,
       {"compile", "--line", linea, "--run", corsa, "--out", "@", "--wait", "1"},
       true,
       3},
      {"dump", LOCK_EX, {"dump", sim, "--wait", "1"}, false, 66},
      {"plot", LOCK_EX, {"plot", "--dir", pacchetto.str(), "--out", "-", "--wait", "1"}, false, 66},
      {"dump beside a reader", LOCK_SH, {"dump", sim, "--wait", "1"}, false, 0},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    prova::cartella_temporanea vuota;
    const fs::path cartella = k.scrive ? vuota.path() : pacchetto.path();
    const auto prima = contenuto(cartella);
    const int fd = ::open(cartella.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, k.presa), 0);
    std::vector<std::string> args = k.args;
    for (std::string& a : args) {
      if (a == "@") a = cartella.string();
    }
    std::string err;
    const auto inizio = std::chrono::steady_clock::now();
    EXPECT_EQ(esegui(tool, args, nullptr, &err), k.uscita) << err;
    const auto durata = std::chrono::steady_clock::now() - inizio;
    ::close(fd);
    EXPECT_LT(durata, std::chrono::seconds(10));
    EXPECT_EQ(contenuto(cartella), prima) << "written although the folder was held";
    if (k.uscita == 0) continue;
    EXPECT_NE(err.find(cartella.string() + ": held by another run (process " +
                       std::to_string(::getpid())),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("for more than " + args.back() + " s (--wait SECONDS waits longer)"),
              std::string::npos)
        << err;
  }
  std::string err;
  EXPECT_EQ(
      esegui(tool,
             {"compile", "--line", linea, "--run", corsa, "--out", pacchetto.str(), "--wait", "x"},
             nullptr, &err),
      tool::uscita_uso);
  EXPECT_NE(err.find("--wait takes whole seconds, from 0 to 86400"), std::string::npos) << err;
}

// The builder put into `cartella`: a second name for the built program (no
// copy of its megabytes each round), or a copy where links cannot be made.
void metti_builder(const fs::path& cartella) {
  std::error_code ec;
  fs::create_hard_link(SB_BUILDER_PATH, cartella / "R47093", ec);
  if (ec) fs::copy_file(SB_BUILDER_PATH, cartella / "R47093");
}

// Two builders started together in one folder, round after round: both end
// with their normal result and the folder holds one clean package.
TEST(UnaCorsaPerCartella, DueBuilderInsieme) {
  prova::cartella_temporanea rif;
  metti_builder(rif.path());
  ASSERT_EQ(esegui((rif.path() / "R47093").string(), {}), 0);
  const auto attesi = contenuto(rif.path());
  for (int giro = 0; giro < 20; ++giro) {
    SCOPED_TRACE(giro);
    prova::cartella_temporanea d, tmp;
    metti_builder(d.path());
    const std::string builder = (d.path() / "R47093").string();
    const pid_t a = prova::avvia(builder, {}, (tmp.path() / "a").string());
    const pid_t b = prova::avvia(builder, {}, (tmp.path() / "b").string());
    EXPECT_EQ(prova::aspetta(a), 0) << prova::leggi_file(tmp.path() / "a");
    EXPECT_EQ(prova::aspetta(b), 0) << prova::leggi_file(tmp.path() / "b");
    ASSERT_EQ(contenuto(d.path()), attesi);
    for (const auto& n : attesi)
      EXPECT_EQ(prova::leggi_file(d.path() / n), prova::leggi_file(rif.path() / n)) << n;
  }
}

// ---- what the tool says -------------------------------------------------------

// With --json a failed file operation is in the object: which file, why, and
// the files that were actually written (none: the package is replaced whole
// or not at all).
TEST(Rapporto, JsonConLErrore) {
  prova::cartella_temporanea d;
  fs::create_directory(d.path() / nomi.record);
  std::string out, err;
  EXPECT_EQ(esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", d.str(), "--json"},
                   &out, &err),
            build::uscita_errore_file);
  const std::string file = (d.path() / nomi.record).string();
  EXPECT_NE(out.find("\"written\": [], \"error\": {\"file\": \"" + file +
                     "\", \"reason\": \"Is a directory\"}"),
            std::string::npos)
      << out;
  EXPECT_EQ(contenuto(d.path()), std::vector<std::string>{nomi.record});
}

TEST(Rapporto, PercorsiMostratiSenzaCaratteriDiControllo) {
  prova::cartella_temporanea base;
  const fs::path d = base.path() / "out\x1b[2J";
  fs::create_directories(d / nomi.celle);
  std::string err;
  EXPECT_EQ(esegui(tool, {"compile", "--line", linea, "--run", corsa, "--out", d.string()}, nullptr,
                   &err),
            build::uscita_errore_file);
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_NE(err.find("out\\x1b[2J"), std::string::npos) << err;
}

}  // namespace
