// File replacement: nothing lost when a write fails, nothing left behind.
// Reading in pieces, making folders and listing them.
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "build/build.hpp"
#include "platform/senza_disco.hpp"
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
  platform::errore_file err;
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
    if (::geteuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    auto sys = platform::file_system_nativo();
    platform::errore_file err;
    std::array<std::string_view, 2> righe = {"nuovo", "riferimento fine del file"};
    const bool scritto = build::scrivi_righe(*sys, f.string(), righe, err);
    ::_exit(!scritto && err.file == f.string() && err.motivo == "Permission denied" ? 0 : 1);
  }
  EXPECT_EQ(prova::aspetta(pid), 0)
      << "the write did not fail as it should, or failed without its reason";
  fs::permissions(d.path(), fs::perms::owner_all);
  EXPECT_EQ(prova::leggi_file(f), "vecchio");
  EXPECT_EQ(nomi_in(d.path()), std::vector<std::string>{"a.txt"});
}

TEST(FileNativo, UnFileNonConfermatoNonLasciaTraccia) {
  prova::cartella_temporanea d;
  auto f = d.path() / "b.dat";
  prova::scrivi_file(f, "prima");
  auto sys = platform::file_system_nativo();
  platform::errore_file err;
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
  platform::errore_file err;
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
  platform::errore_file err;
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
  platform::errore_file err;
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

// A file system that only reads whole files: `apri` comes from `leggi`.
class fs_in_memoria final : public platform::file_system_senza_disco {
 public:
  explicit fs_in_memoria(std::string byte) : byte_(std::move(byte)) {}
  bool esiste(const std::string&) override { return true; }
  bool leggi(const std::string&, std::string& byte, platform::errore_file&) override {
    byte = byte_;
    return true;
  }
  std::unique_ptr<platform::file_in_scrittura> crea(const std::string&,
                                                    platform::errore_file&) override {
    return nullptr;
  }
  bool cancella(const std::string&, platform::errore_file&) override { return false; }

 private:
  std::string byte_;
};

// Pieces at any offset, the end cut to the file's size, nothing past it; the
// same from a file system in memory.
TEST(FileNativo, LetturaAOffset) {
  prova::cartella_temporanea d;
  std::string byte(200000, '\0');
  for (std::size_t i = 0; i < byte.size(); ++i) byte[i] = static_cast<char>(i * 7 % 251);
  const auto f = d.path() / "p_linea.dat";
  prova::scrivi_file(f, byte);
  const struct {
    std::uint64_t offset;
    std::size_t n, attesi;
  } casi[] = {{0, 10, 10},    {65530, 70000, 70000}, {150000, 70000, 50000},
              {199999, 1, 1}, {200000, 5, 0},        {std::uint64_t{1} << 62, 5, 0}};
  auto nativo = platform::file_system_nativo();
  fs_in_memoria memoria(byte);
  for (platform::file_system* sys : {static_cast<platform::file_system*>(nativo.get()),
                                     static_cast<platform::file_system*>(&memoria)}) {
    SCOPED_TRACE(sys == &memoria ? "in memory" : "native");
    platform::errore_file err;
    auto r = sys->apri(f.string(), err);
    ASSERT_TRUE(r) << err.testo();
    EXPECT_EQ(r->dimensione(), byte.size());
    for (const auto& k : casi) {
      SCOPED_TRACE(k.offset);
      std::string dati(k.n, '?');
      std::size_t letti = 99;
      ASSERT_TRUE(r->leggi_a(k.offset, dati.data(), k.n, letti, err)) << err.testo();
      ASSERT_EQ(letti, k.attesi);
      EXPECT_TRUE(dati.compare(0, letti, byte, k.attesi ? k.offset : 0, letti) == 0);
    }
  }
}

// A whole file read at once, on both sides of the size from which its room is
// made ready in one go: every byte as written, none more.
TEST(FileNativo, LetturaIntera) {
  prova::cartella_temporanea d;
  auto nativo = platform::file_system_nativo();
  constexpr std::size_t mib = std::size_t{1} << 20;
  for (std::size_t n :
       {std::size_t{0}, std::size_t{1}, 4 * mib - 2, 4 * mib - 1, 4 * mib, 9 * mib + 3}) {
    SCOPED_TRACE(n);
    std::string byte(n, '\0');
    for (std::size_t i = 0; i < n; ++i) byte[i] = static_cast<char>(i * 13 % 251 + 1);
    const auto f = d.path() / "intero.txt";
    prova::scrivi_file(f, byte);
    std::string letto = "prima";
    platform::errore_file err;
    ASSERT_TRUE(nativo->leggi(f.string(), letto, err)) << err.testo();
    EXPECT_EQ(letto.size(), n);
    EXPECT_TRUE(letto == byte);
  }
}

// Only a regular file is opened: what is not one is refused at once with the
// file and the reason (a pipe with no writer too, without waiting for one),
// and only a name with nothing at it counts as missing.
TEST(FileNativo, ApreSoloFileRegolari) {
  prova::cartella_temporanea d;
  fs::create_directory(d.path() / "cartella");
  ASSERT_EQ(::mkfifo((d.path() / "tubo").c_str(), 0666), 0);
  const struct {
    std::string percorso;
    const char* motivo;
    bool mancante;
  } casi[] = {
      {(d.path() / "manca.sim").string(), "No such file", true},
      {(d.path() / "cartella").string(), "Is a directory", false},
      {(d.path() / "tubo").string(), "not a regular file", false},
      {"/dev/null", "not a regular file", false},
  };
  auto sys = platform::file_system_nativo();
  for (const auto& k : casi) {
    SCOPED_TRACE(k.percorso);
    platform::errore_file err;
    EXPECT_FALSE(sys->apri(k.percorso, err));
    EXPECT_EQ(err.file, k.percorso);
    EXPECT_NE(err.motivo.find(k.motivo), std::string::npos) << err.motivo;
    EXPECT_EQ(err.mancante, k.mancante);
  }
}

// A folder is made with those above it, one already there is fine, and one
// under a file is refused with the folder asked for and the reason; a
// listing gives the names a folder holds.
TEST(FileNativo, CartelleFatteEElencate) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "un_file", "x");
  const struct {
    std::string cartella;
    const char* motivo;  // nullptr: made
  } casi[] = {
      {(d.path() / "a" / "b" / "c").string(), nullptr},
      {(d.path() / "a" / "b" / "c").string(), nullptr},
      {(d.path() / "a" / "d" / "").string(), nullptr},
      {(d.path() / "un_file").string(), "Not a directory"},
      {(d.path() / "un_file" / "e").string(), "Not a directory"},
  };
  auto sys = platform::file_system_nativo();
  for (const auto& k : casi) {
    SCOPED_TRACE(k.cartella);
    platform::errore_file err;
    const bool fatta = sys->crea_cartella(k.cartella, err);
    if (k.motivo == nullptr) {
      EXPECT_TRUE(fatta) << err.testo();
      EXPECT_TRUE(fs::is_directory(k.cartella));
      continue;
    }
    EXPECT_FALSE(fatta);
    EXPECT_EQ(err.file, k.cartella);
    EXPECT_NE(err.motivo.find(k.motivo), std::string::npos) << err.motivo;
  }
  std::vector<std::string> nomi;
  platform::errore_file err;
  ASSERT_TRUE(sys->elenca(d.str(), nomi, err)) << err.testo();
  std::sort(nomi.begin(), nomi.end());
  EXPECT_EQ(nomi, (std::vector<std::string>{"a", "un_file"}));
  EXPECT_FALSE(sys->elenca((d.path() / "manca").string(), nomi, err));
  EXPECT_NE(err.motivo.find("No such file"), std::string::npos) << err.motivo;
}

}  // namespace
