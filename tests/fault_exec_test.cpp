// Failing file operations, end to end: the builder, `scenario-tool build`
// and `scenario-tool compile` (and `plot`, which writes as the package is
// written) run as processes on a folder where a write fails: a file-size
// limit (a full disk), a folder where a file should go, a read-only earlier
// file (skipped under root, which ignores permission bits). Each ends with
// status 3 and a report naming the file and the reason; every earlier file is
// as it was or replaced whole, the failed one as it was, and no temporary
// file is left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "build/build.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/cartelle.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using namespace prova;

const std::string dati = SB_TESTDATA;
const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);

enum class programma { builder, tool_build, tool_compile };

const char* nome_programma(programma p) {
  switch (p) {
    case programma::builder:
      return "R47093";
    case programma::tool_build:
      return "scenario-tool build";
    case programma::tool_compile:
      return "scenario-tool compile";
  }
  return "?";
}

struct corsa {
  int uscita;
  std::string err;
};

// Runs one of them on folder `d`; `limite` > 0 caps the size of any file it
// writes (512-byte blocks), as a full disk would, with SIGXFSZ ignored so a
// write past it fails instead of killing the program.
corsa avvia(programma p, const fs::path& d, long limite = 0, bool come_utente = false) {
  std::vector<std::string> args;
  switch (p) {
    case programma::builder:
      args = {(d / "R47093").string()};
      break;
    // The folder's earlier texts are not the embedded ones: replaced all the same.
    case programma::tool_build:
      args = {SB_TOOL_PATH, "build", "--out", d.string(), "--force"};
      break;
    case programma::tool_compile:
      args = {SB_TOOL_PATH, "compile",
              "--line",     dati + "/piccola_linea.txt",
              "--run",      dati + "/piccola_corsa.txt",
              "--out",      d.string()};
      break;
  }
  corsa c;
  if (limite > 0) {
    args.insert(args.begin(), {"-c", "ulimit -f \"$1\" && trap '' XFSZ && shift && exec \"$@\"",
                               "sh", std::to_string(limite)});
    c.uscita = prova::esegui("/bin/sh", args, nullptr, &c.err);
  } else {
    const std::string prog = args.front();
    args.erase(args.begin());
    c.uscita = come_utente
                   ? prova::esegui_come_utente(prog, args, nullptr, &c.err)
                   : prova::esegui(prog, args, nullptr, &c.err, fs::temp_directory_path().string());
  }
  return c;
}

std::vector<std::string> nomi_di(programma p) {
  return p == programma::tool_compile ? nomi_uscite() : nomi_build();
}

// A folder ready for a run, with earlier files of every name (and the builder).
void prepara(programma p, const fs::path& d) {
  semina(d, nomi_di(p));
  if (p == programma::builder) fs::copy_file(SB_BUILDER_PATH, d / "R47093");
}

const istantanea& nuovo_di(programma p) {
  static std::map<programma, istantanea> cache;
  auto it = cache.find(p);
  if (it != cache.end()) return it->second;
  prova::cartella_temporanea d;
  if (p == programma::builder) fs::copy_file(SB_BUILDER_PATH, d.path() / "R47093");
  EXPECT_EQ(avvia(p, d.path()).uscita, 0);
  istantanea n = fotografa(d.path());
  if (p != programma::tool_compile) {
    // The texts, deleted by the end of a run, as the run writes them.
    n[nomi.linea_txt] = reader::componi_righe(scenario::tabella_linea());
    n[nomi.treno_txt] = reader::componi_righe(scenario::tabella_treno());
  }
  return cache[p] = n;
}

TEST(GuastoEseguibili, OgniGuastoRiportatoConFileEMotivo) {
  struct caso {
    const char* nome;
    std::string colpito;  // the file the report must name
    const char* motivo;   // part of the reason
    void (*prepara)(const fs::path& d, const std::string& colpito);
    long limite = 0;
    bool serve_non_root = false;
  };
  const caso casi[] = {
      {"a folder at the cell file's name", nomi.celle, "Is a directory",
       [](const fs::path& d, const std::string& c) {
         fs::remove(d / c);
         fs::create_directory(d / c);
       }},
      {"a read-only earlier record file", nomi.record, "read-only",
       [](const fs::path& d, const std::string& c) {
         fs::permissions(d / c, fs::perms::owner_read);
       }},
      // 100000 bytes: the texts and documents fit, the plan file does not.
      {"a disk that fills up while the plan file is written", nomi.piano, "File too large",
       [](const fs::path&, const std::string&) {}, 195},
      {"a read-only output folder", "", "Permission denied",
       [](const fs::path& d, const std::string&) {
         fs::permissions(d, fs::perms::owner_read | fs::perms::owner_exec);
       },
       0, true},
  };
  for (programma p : {programma::builder, programma::tool_build, programma::tool_compile}) {
    const istantanea& nuovo = nuovo_di(p);
    for (const caso& k : casi) {
      SCOPED_TRACE(std::string(nome_programma(p)) + ": " + k.nome);
      // Root writes into read-only folders: run as an ordinary user.
      if (k.serve_non_root && !prova::come_utente_normale()) continue;
      prova::cartella_temporanea d;
      prepara(p, d.path());
      if (k.serve_non_root) prova::cedi_a_utente(d.path());
      // In a read-only folder the first file written fails.
      const std::string colpito = !k.colpito.empty()             ? k.colpito
                                  : p == programma::tool_compile ? nomi.piano
                                                                 : nomi.linea_txt;
      k.prepara(d.path(), colpito);
      const istantanea prima = fotografa(d.path());
      corsa c = avvia(p, d.path(), k.limite, k.serve_non_root);
      fs::permissions(d.path(), fs::perms::owner_all, fs::perm_options::add);
      EXPECT_EQ(c.uscita, build::uscita_errore_file) << c.err;
      EXPECT_NE(c.err.find(platform::unisci(d.str(), colpito) + ": "), std::string::npos) << c.err;
      EXPECT_NE(c.err.find(k.motivo), std::string::npos) << c.err;
      istantanea dopo = fotografa(d.path());
      if (prima.at(colpito) == marca_cartella) {
        EXPECT_TRUE(fs::is_empty(d.path() / colpito));
      }
      controlla_cartella(prima, dopo, nuovo, colpito);
      // Every one of these is found before the package is replaced: all of
      // it stays as it was.
      for (const auto& u : nomi_uscite()) EXPECT_EQ(dopo.at(u), prima.at(u)) << u;
    }
  }
}

// `plot` writes its picture the same way: beside the target, then in its
// place. Whatever fails, the earlier picture stays whole, the report names the
// file and the reason, and no temporary file is left; a symbolic link at the
// target is replaced, never written through.
TEST(GuastoEseguibili, PlotComeIlPacchetto) {
  prova::cartella_temporanea costruito;
  ASSERT_EQ(avvia(programma::tool_build, costruito.path()).uscita, 0);
  struct caso {
    const char* nome;
    void (*prepara)(const fs::path& svg);
    const char* motivo;  // nullptr: the picture is written
    long limite = 0;
    bool serve_non_root = false;
  };
  const caso casi[] = {
      {"a disk that fills up", [](const fs::path&) {}, "File too large", 100},
      {"a folder at the picture's name",
       [](const fs::path& svg) {
         fs::remove(svg);
         fs::create_directory(svg);
       },
       "Is a directory"},
      {"a read-only earlier picture",
       [](const fs::path& svg) { fs::permissions(svg, fs::perms::owner_read); },
       "read-only file: Permission denied"},
      {"a read-only folder",
       [](const fs::path& svg) {
         fs::permissions(svg.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
       },
       "Permission denied", 0, true},
      {"a link to a file elsewhere",
       [](const fs::path& svg) {
         fs::remove(svg);
         fs::create_symlink(svg.parent_path().parent_path() / "altrove.txt", svg);
       },
       nullptr},
  };
  for (const caso& k : casi) {
    SCOPED_TRACE(k.nome);
    if (k.serve_non_root && !prova::come_utente_normale()) continue;
    prova::cartella_temporanea base;
    const fs::path d = base.path() / "disegni";
    fs::create_directory(d);
    const fs::path svg = d / "route.svg";
    prova::scrivi_file(svg, "earlier picture");
    prova::scrivi_file(base.path() / "altrove.txt", "not ours");
    prova::cedi_a_utente(base.path());
    k.prepara(svg);
    const istantanea prima = fotografa(d);
    std::vector<std::string> args = {"plot", "--dir", costruito.str(), "--out", svg.string()};
    std::string err;
    int uscita;
    if (k.limite > 0) {
      args.insert(args.begin(), {"-c", "ulimit -f \"$1\" && shift && exec \"$@\"", "sh",
                                 std::to_string(k.limite), SB_TOOL_PATH});
      uscita = prova::esegui("/bin/sh", args, nullptr, &err);
    } else {
      uscita = prova::esegui_come_utente(SB_TOOL_PATH, args, nullptr, &err);
    }
    fs::permissions(d, fs::perms::owner_all, fs::perm_options::add);
    EXPECT_EQ(prova::leggi_file(base.path() / "altrove.txt"), "not ours");
    if (k.motivo == nullptr) {
      EXPECT_EQ(uscita, 0) << err;
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(svg)));
      EXPECT_EQ(prova::leggi_file(svg).rfind("<?xml", 0), 0u);
      continue;
    }
    EXPECT_EQ(uscita, 73) << err;
    EXPECT_EQ(err, "scenario-tool plot: " + svg.string() + ": " + k.motivo + "\n");
    EXPECT_EQ(fotografa(d), prima);
  }
}

// A folder that cannot be made: the tool says which and why, and writes nothing.
TEST(GuastoEseguibili, UnaCartellaCheNonSiPuoCreare) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "un_file", "x");
  const std::string dentro = (d.path() / "un_file" / "uscite").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"build", "--out", dentro},
        std::vector<std::string>{"compile", "--line", dati + "/piccola_linea.txt", "--run",
                                 dati + "/piccola_corsa.txt", "--out", dentro}}) {
    SCOPED_TRACE(args[0]);
    std::string err;
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, nullptr, &err), build::uscita_errore_file);
    EXPECT_NE(err.find(dentro), std::string::npos) << err;
    EXPECT_NE(err.find("Not a directory"), std::string::npos) << err;
    EXPECT_EQ(fotografa(d.path()), (istantanea{{"un_file", "x"}}));
  }
}

}  // namespace
