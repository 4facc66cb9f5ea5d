// File replacement: nothing lost when a write fails, nothing left behind.
#include <gtest/gtest.h>
#include <grp.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "build/build.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> nomi_in(const fs::path& d) {
  std::vector<std::string> n;
  for (auto& e : fs::directory_iterator(d)) n.push_back(e.path().filename().string());
  std::sort(n.begin(), n.end());
  return n;
}

TEST(FileNativo, SostituisceUnFilePiuLungo) {
  prova::cartella_temporanea d;
  auto f = d.path() / "a.txt";
  prova::scrivi_file(f, std::string(5000, 'x'));
  auto sys = platform::file_system_nativo();
  platform::Errore err;
  std::array<std::string_view, 2> righe = {"nuovo", "riferimento fine del file"};
  ASSERT_TRUE(build::scrivi_righe(*sys, f.string(), righe, err)) << err.testo();
  EXPECT_EQ(prova::leggi_file(f), "nuovo\r\n");
  EXPECT_EQ(nomi_in(d.path()), std::vector<std::string>{"a.txt"});
}

// Run by an ordinary user: under root the write is done in a child process
// that gives up its privileges first (root ignores folder permissions).
TEST(FileNativo, UnaScritturaFallitaLasciaIntattoIlFilePrecedente) {
  prova::cartella_temporanea d;
  auto f = d.path() / "a.txt";
  prova::scrivi_file(f, "vecchio");
  prova::cedi_a_utente(d.path());
  fs::permissions(d.path(), fs::perms::owner_read | fs::perms::owner_exec);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    auto sys = platform::file_system_nativo();
    platform::Errore err;
    std::array<std::string_view, 2> righe = {"nuovo", "riferimento fine del file"};
    const bool scritto = build::scrivi_righe(*sys, f.string(), righe, err);
    ::_exit(!scritto && err.file == f.string() && err.motivo == "Permission denied" ? 0 : 1);
  }
  EXPECT_EQ(prova::aspetta(pid), 0) << "the write did not fail as it should, or failed without its reason";
  fs::permissions(d.path(), fs::perms::owner_all);
  EXPECT_EQ(prova::leggi_file(f), "vecchio");
  EXPECT_EQ(nomi_in(d.path()), std::vector<std::string>{"a.txt"});
}

TEST(FileNativo, UnFileNonConfermatoNonLasciaTraccia) {
  prova::cartella_temporanea d;
  auto f = d.path() / "b.dat";
  prova::scrivi_file(f, "prima");
  auto sys = platform::file_system_nativo();
  platform::Errore err;
  {
    auto w = sys->crea(f.string(), err);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->scrivi("dopo", 4, err));
  }
  EXPECT_EQ(prova::leggi_file(f), "prima");
  EXPECT_EQ(nomi_in(d.path()), std::vector<std::string>{"b.dat"});
}

// Writes at offsets, in any order: a gap reads as zeros, a later write
// over an earlier one wins.
TEST(FileNativo, ScrittureAOffset) {
  prova::cartella_temporanea d;
  auto f = d.path() / "c_linea.dat";
  auto sys = platform::file_system_nativo();
  platform::Errore err;
  auto w = sys->crea(f.string(), err);
  ASSERT_TRUE(w);
  ASSERT_TRUE(w->scrivi_a(10, "yy", 2, err));
  ASSERT_TRUE(w->scrivi_a(0, "xxxx", 4, err));
  ASSERT_TRUE(w->scrivi_a(2, "ab", 2, err));
  ASSERT_TRUE(w->conferma(err)) << err.testo();
  EXPECT_EQ(prova::leggi_file(f), std::string("xxab\0\0\0\0\0\0yy", 12));
}

TEST(FileNativo, UnaCartellaAlPostoDelFileEUnErrore) {
  prova::cartella_temporanea d;
  fs::create_directory(d.path() / "x.sim");
  auto sys = platform::file_system_nativo();
  platform::Errore err;
  EXPECT_FALSE(sys->crea((d.path() / "x.sim").string(), err));
  EXPECT_FALSE(err.motivo.empty());
  EXPECT_FALSE(sys->esiste((d.path() / "x.sim").string()));
}

// A write that fails half-way (here: past the file-size limit, which binds
// root too) leaves the earlier file whole and no temporary file behind.
TEST(FileNativo, UnaScritturaInterrottaLasciaIntattoIlFilePrecedente) {
  prova::cartella_temporanea d;
  auto f = d.path() / "c.dat";
  prova::scrivi_file(f, "vecchio contenuto");
  auto sys = platform::file_system_nativo();
  platform::Errore err;
  auto vecchio = std::signal(SIGXFSZ, SIG_IGN);
  rlimit prima{};
  ::getrlimit(RLIMIT_FSIZE, &prima);
  rlimit stretto = prima;
  stretto.rlim_cur = 1000;
  ::setrlimit(RLIMIT_FSIZE, &stretto);
  bool ok = true;
  {
    auto w = sys->crea(f.string(), err);
    ASSERT_TRUE(w);
    std::string grande(100000, 'n');
    ok = w->scrivi(grande.data(), grande.size(), err) && w->conferma(err);
  }
  ::setrlimit(RLIMIT_FSIZE, &prima);
  std::signal(SIGXFSZ, vecchio);
  EXPECT_FALSE(ok);
  EXPECT_EQ(err.file, f.string());
  EXPECT_FALSE(err.motivo.empty());
  EXPECT_EQ(prova::leggi_file(f), "vecchio contenuto");
  EXPECT_EQ(nomi_in(d.path()), std::vector<std::string>{"c.dat"});
}

}  // namespace
