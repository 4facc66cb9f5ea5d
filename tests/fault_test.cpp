// Failing file operations while a scenario is built: the builder, `scenario-tool
// build` and `scenario-tool compile`; and while `dump` and `plot` read one. Whatever fails and wherever it fails, the
// run ends with status 3 and a report that names the file and the reason,
// every file that was in the folder before is either as it was or replaced
// whole by this run's content, the file that failed is as it was, and no
// temporary file is left behind.
//
// Root ignores permission bits, so besides the cases that need them (skipped
// under root) the faults come from means that bind root too: a file-size limit
// (a full disk), a folder where a file should go, a folder that goes away, and,
// in process, a file system that fails the n-th operation of a kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "build/build.hpp"
#include "platform/platform.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"
#include "tool/dump.hpp"
#include "tool/plot.hpp"
#include "tool/verbi.hpp"

namespace {

namespace fs = std::filesystem;

const std::string dati = SB_TESTDATA;
const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);
const std::string marca_cartella = "<folder>";

// ---- what a folder holds --------------------------------------------------

// File name → bytes; a folder shows as marca_cartella.
using istantanea = std::map<std::string, std::string>;

istantanea fotografa(const fs::path& d) {
  istantanea f;
  for (const auto& e : fs::directory_iterator(d)) {
    const std::string nome = e.path().filename().string();
    f[nome] = e.is_directory() ? marca_cartella : prova::leggi_file(e.path());
  }
  return f;
}

std::vector<std::string> nomi_uscite() { return {nomi.piano, nomi.record, nomi.celle}; }
std::vector<std::string> nomi_build() {
  return {nomi.linea_txt, nomi.treno_txt, nomi.note, nomi.rallentamenti, nomi.scheda,
          nomi.piano,     nomi.record,    nomi.celle};
}

// Earlier files of every name a run writes, with recognisable content, and
// one file no run touches.
void semina(const fs::path& d, const std::vector<std::string>& nomi_file) {
  for (const auto& n : nomi_file) prova::scrivi_file(d / n, "earlier " + n);
  prova::scrivi_file(d / "altro.txt", "not ours");
}

// After a failure on `colpito`: nothing temporary, nothing unknown, every
// file either as it was before or exactly this run's, the failed one as it was.
void controlla_cartella(const istantanea& prima, const istantanea& dopo, const istantanea& nuovo,
                        const std::string& colpito) {
  for (const auto& [nome, byte] : dopo) {
    SCOPED_TRACE(nome);
    EXPECT_EQ(nome.find(".tmp-"), std::string::npos) << "temporary file left behind";
    auto p = prima.find(nome);
    auto n = nuovo.find(nome);
    ASSERT_TRUE(p != prima.end() || n != nuovo.end()) << "a file no run writes";
    const bool come_prima = p != prima.end() && p->second == byte;
    const bool come_nuovo = n != nuovo.end() && n->second == byte;
    EXPECT_TRUE(come_prima || come_nuovo) << "neither the earlier content nor this run's (" << byte.size()
                                          << " bytes)";
  }
  if (!colpito.empty()) {
    auto p = prima.find(colpito);
    auto d = dopo.find(colpito);
    if (p == prima.end()) {
      EXPECT_EQ(d, dopo.end()) << colpito << " appeared although writing it failed";
    } else {
      ASSERT_NE(d, dopo.end()) << colpito << " is gone";
      EXPECT_TRUE(d->second == p->second) << colpito << " changed although writing it failed (" << d->second.size()
                                          << " bytes, " << p->second.size() << " before)";
    }
  }
  auto altro = dopo.find("altro.txt");
  if (prima.count("altro.txt")) {
    ASSERT_NE(altro, dopo.end());
    EXPECT_EQ(altro->second, "not ours");
  }
}

// ---- a file system that fails on request -----------------------------------

enum class operazione { crea, scrivi, completa, sostituisci, cancella, leggi, apri, leggi_a, crea_cartella };

const char* nome_operazione(operazione o) {
  switch (o) {
    case operazione::crea: return "create";
    case operazione::scrivi: return "write";
    case operazione::completa: return "sync";
    case operazione::sostituisci: return "rename";
    case operazione::cancella: return "delete";
    case operazione::leggi: return "read";
    case operazione::apri: return "open";
    case operazione::leggi_a: return "read at";
    case operazione::crea_cartella: return "make folder";
  }
  return "?";
}

enum class effetto {
  fallisce,           // the operation reports a failure of its own
  toglie_cartella,    // the folder is removed, then the real operation runs
  cartella_al_posto,  // a folder appears at the file's name, then the real operation runs
  lettura_corta,      // a read gives half the bytes asked for, as if the file ended there
};

struct guasto {
  operazione op = operazione::crea;
  int n = 0;  // the n-th operation of that kind (counted from 1); 0: none
  effetto e = effetto::fallisce;
};

const std::string motivo_iniettato = "device failure (injected)";

// Wraps the native file system and counts its operations; the n-th of one
// kind fails as the fault says.
class fs_con_guasto final : public platform::FileSystem {
 public:
  fs_con_guasto(guasto g, fs::path cartella) : g_(g), cartella_(std::move(cartella)) {}

  std::map<operazione, int> conta;
  std::size_t operazioni = 0;  // all operations so far
  std::optional<std::size_t> quando;  // the ordinal of the one that failed
  std::string colpito;  // full name of the file whose operation failed
  std::vector<std::pair<operazione, std::string>> dopo;  // the operations after it

  // True when this operation is to fail here and now (then `err` says why).
  bool scatta(operazione op, const std::string& percorso, platform::Errore& err) {
    ++operazioni;
    if (quando) dopo.emplace_back(op, percorso);
    if (++conta[op] != g_.n || op != g_.op) return false;
    quando = operazioni;
    colpito = percorso;
    switch (g_.e) {
      case effetto::fallisce:
        err = {percorso, motivo_iniettato};
        return true;
      case effetto::toglie_cartella:
        fs::remove_all(cartella_);
        return false;
      case effetto::cartella_al_posto:
        fs::remove(percorso);
        fs::create_directory(percorso);
        return false;
      case effetto::lettura_corta:
        corta = true;
        return false;
    }
    return false;
  }
  bool corta = false;  // the read that `scatta` let through is to come back short

  bool esiste(const std::string& p) override { return nativo_->esiste(p); }
  bool leggi(const std::string& p, std::string& byte, platform::Errore& err) override {
    return !scatta(operazione::leggi, p, err) && nativo_->leggi(p, byte, err);
  }
  std::unique_ptr<platform::FileInScrittura> crea(const std::string& p, platform::Errore& err) override;
  bool cancella(const std::string& p, platform::Errore& err) override {
    return !scatta(operazione::cancella, p, err) && nativo_->cancella(p, err);
  }
  std::unique_ptr<platform::FileInLettura> apri(const std::string& p, platform::Errore& err) override;
  bool crea_cartella(const std::string& c, platform::Errore& err) override {
    return !scatta(operazione::crea_cartella, c, err) && nativo_->crea_cartella(c, err);
  }
  bool elenca(const std::string& c, std::vector<std::string>& nomi, platform::Errore& err) override {
    return nativo_->elenca(c, nomi, err);
  }

 private:
  guasto g_;
  fs::path cartella_;
  std::unique_ptr<platform::FileSystem> nativo_ = platform::file_system_nativo();
};

class file_con_guasto final : public platform::FileInScrittura {
 public:
  file_con_guasto(fs_con_guasto& fs, std::string percorso, std::unique_ptr<platform::FileInScrittura> f)
      : fs_(fs), percorso_(std::move(percorso)), f_(std::move(f)) {}
  bool scrivi(const void* dati, std::size_t n, platform::Errore& err) override {
    return !fs_.scatta(operazione::scrivi, percorso_, err) && f_->scrivi(dati, n, err);
  }
  bool scrivi_a(std::uint64_t offset, const void* dati, std::size_t n, platform::Errore& err) override {
    return !fs_.scatta(operazione::scrivi, percorso_, err) && f_->scrivi_a(offset, dati, n, err);
  }
  bool completa(platform::Errore& err) override {
    return !fs_.scatta(operazione::completa, percorso_, err) && f_->completa(err);
  }
  bool sostituisci(platform::Errore& err) override {
    return !fs_.scatta(operazione::sostituisci, percorso_, err) && f_->sostituisci(err);
  }

 private:
  fs_con_guasto& fs_;
  std::string percorso_;
  std::unique_ptr<platform::FileInScrittura> f_;
};

class lettura_con_guasto final : public platform::FileInLettura {
 public:
  lettura_con_guasto(fs_con_guasto& fs, std::string percorso, std::unique_ptr<platform::FileInLettura> f)
      : fs_(fs), percorso_(std::move(percorso)), f_(std::move(f)) {}
  std::uint64_t dimensione() const override { return f_->dimensione(); }
  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti, platform::Errore& err) override {
    if (fs_.scatta(operazione::leggi_a, percorso_, err)) return false;
    if (std::exchange(fs_.corta, false)) n /= 2;
    return f_->leggi_a(offset, dati, n, letti, err);
  }

 private:
  fs_con_guasto& fs_;
  std::string percorso_;
  std::unique_ptr<platform::FileInLettura> f_;
};

std::unique_ptr<platform::FileInLettura> fs_con_guasto::apri(const std::string& p, platform::Errore& err) {
  if (scatta(operazione::apri, p, err)) return nullptr;
  auto f = nativo_->apri(p, err);
  if (!f) return nullptr;
  return std::make_unique<lettura_con_guasto>(*this, p, std::move(f));
}

std::unique_ptr<platform::FileInScrittura> fs_con_guasto::crea(const std::string& p, platform::Errore& err) {
  if (scatta(operazione::crea, p, err)) return nullptr;
  auto f = nativo_->crea(p, err);
  if (!f) return nullptr;
  return std::make_unique<file_con_guasto>(*this, p, std::move(f));
}

struct finestra_muta final : platform::Finestra {
  void mostra_attesa(std::string_view) override {}
  void messaggio(std::string_view, std::string_view) override {}
  void chiudi() override {}
};

// The start-up sequence in process, in folder `d`, through a failing file system.
struct esito_build {
  build::esito e;
  std::string colpito;
  std::map<operazione, int> conta;
  std::vector<std::pair<operazione, std::string>> dopo;  // what the run did after the failure
};
esito_build costruisci(const fs::path& d, guasto g) {
  fs_con_guasto sys(g, d);
  finestra_muta f;
  build::ambiente amb{sys, f, d.string()};
  model::stato_build s;
  esito_build r{build::form_load(s, amb, false), sys.colpito, sys.conta, sys.dopo};
  return r;
}

// `scenario-tool compile` in process: the small test scenario into `d`.
struct esito_compile {
  int uscita;
  std::string err;
  std::string colpito;
  std::map<operazione, int> conta;
};
esito_compile compila(const fs::path& d, guasto g, bool crea_cartella = false) {
  fs_con_guasto sys(g, d);
  tool::richiesta_compilazione r;
  r.linea = dati + "/piccola_linea.txt";
  r.treno = dati + "/piccola_corsa.txt";
  r.cartella = d.string();
  r.nome = std::string(build::nome_predefinito);
  r.codice = std::string(build::codice_predefinito);
  r.crea_cartella = crea_cartella;
  std::ostringstream out, err;
  int u = tool::compila_scenario(r, sys, out, err);
  return {u, err.str(), sys.colpito, sys.conta};
}

// What a clean run leaves: its texts (before they are deleted), documents and outputs.
const istantanea& nuovo_build() {
  static const istantanea n = [] {
    prova::cartella_temporanea d;
    auto sys = platform::file_system_nativo();
    finestra_muta f;
    build::ambiente amb{*sys, f, d.str()};
    build::esito e;
    EXPECT_TRUE(build::scrivi_scenario(amb, build::nome_predefinito, build::codice_predefinito, e));
    istantanea testi = fotografa(d.path());
    EXPECT_EQ(costruisci(d.path(), {}).e.uscita, build::uscita_ok);
    istantanea tutto = fotografa(d.path());
    tutto.insert(testi.begin(), testi.end());
    return tutto;
  }();
  return n;
}

const istantanea& nuovo_compile() {
  static const istantanea n = [] {
    prova::cartella_temporanea d;
    EXPECT_EQ(compila(d.path(), {}).uscita, build::uscita_ok);
    return fotografa(d.path());
  }();
  return n;
}

// The ordinals worth failing among `n` operations of a kind: all of them when
// few, otherwise the first ones, one in the middle and the last ones.
std::vector<int> ordinali(int n) {
  std::set<int> k;
  for (int i = 1; i <= n; ++i) {
    if (n <= 10 || i <= 3 || i == n / 2 || i >= n - 2) k.insert(i);
  }
  return {k.begin(), k.end()};
}

// ---- in process: every operation of every kind fails in turn ---------------

TEST(GuastoInProcesso, BuildOgniOperazioneCheFallisce) {
  const istantanea& nuovo = nuovo_build();
  std::map<operazione, int> totali;
  {
    prova::cartella_temporanea d;
    totali = costruisci(d.path(), {}).conta;
  }
  ASSERT_EQ(totali[operazione::crea], 8);
  ASSERT_EQ(totali[operazione::completa], 8);
  ASSERT_EQ(totali[operazione::sostituisci], 8);
  ASSERT_EQ(totali[operazione::cancella], 2);
  ASSERT_GE(totali[operazione::scrivi], 8);
  const std::set<std::string> testi = {nomi.linea_txt, nomi.treno_txt};
  const std::set<std::string> documenti = {nomi.note, nomi.rallentamenti, nomi.scheda};
  for (operazione op : {operazione::crea, operazione::scrivi, operazione::completa, operazione::sostituisci,
                        operazione::cancella}) {
    for (int n : ordinali(totali[op])) {
      SCOPED_TRACE(std::string(nome_operazione(op)) + " #" + std::to_string(n));
      prova::cartella_temporanea d;
      semina(d.path(), nomi_build());
      const istantanea prima = fotografa(d.path());
      esito_build r = costruisci(d.path(), {op, n, effetto::fallisce});
      EXPECT_EQ(r.e.uscita, build::uscita_errore_file);
      ASSERT_TRUE(r.e.errore.has_value());
      EXPECT_EQ(r.e.errore->file, r.colpito);
      EXPECT_EQ(r.e.errore->motivo, motivo_iniettato);
      // After the failure the run only removes the scenario texts it wrote.
      for (const auto& [dopo_op, percorso] : r.dopo) {
        EXPECT_EQ(dopo_op, operazione::cancella) << "the run went on after the failure: " << percorso;
        EXPECT_TRUE(testi.count(fs::path(percorso).filename().string())) << percorso;
      }
      const std::string colpito = fs::path(r.colpito).filename().string();
      const istantanea dopo = fotografa(d.path());
      // A text is deleted only after it has been written whole: a failed
      // delete leaves this run's text, not the earlier one.
      controlla_cartella(prima, dopo, nuovo, op == operazione::cancella ? "" : colpito);
      // Stopped at a document: neither scenario text stays behind.
      if (documenti.count(colpito)) {
        for (const auto& t : testi) EXPECT_FALSE(dopo.count(t)) << t << " left behind";
      }
      // Stopped before the package is replaced: all of it as it was.
      if (op != operazione::sostituisci && op != operazione::cancella) {
        for (const auto& u : nomi_uscite()) EXPECT_EQ(dopo.at(u), prima.at(u)) << u;
      }
    }
  }
}

TEST(GuastoInProcesso, CompileOgniOperazioneCheFallisce) {
  const istantanea& nuovo = nuovo_compile();
  std::map<operazione, int> totali;
  {
    prova::cartella_temporanea d;
    totali = compila(d.path(), {}).conta;
  }
  ASSERT_EQ(totali[operazione::crea], 3);
  ASSERT_EQ(totali[operazione::cancella], 0);  // an author's texts are never deleted
  for (operazione op : {operazione::crea, operazione::scrivi, operazione::completa, operazione::sostituisci}) {
    for (int n : ordinali(totali[op])) {
      SCOPED_TRACE(std::string(nome_operazione(op)) + " #" + std::to_string(n));
      prova::cartella_temporanea d;
      semina(d.path(), nomi_uscite());
      const istantanea prima = fotografa(d.path());
      esito_compile r = compila(d.path(), {op, n, effetto::fallisce});
      EXPECT_EQ(r.uscita, build::uscita_errore_file);
      EXPECT_NE(r.err.find(r.colpito + ": " + motivo_iniettato), std::string::npos) << r.err;
      const istantanea dopo = fotografa(d.path());
      controlla_cartella(prima, dopo, nuovo, fs::path(r.colpito).filename().string());
      // A failure before the renames, between the package's writes
      // included, leaves the whole earlier package.
      if (op != operazione::sostituisci) {
        EXPECT_EQ(dopo, prima);
      }
    }
  }
}

// A text that cannot be read ends `compile` before anything is written: status
// 66 and a report that names the file, the earlier package untouched.
TEST(GuastoInProcesso, CompileUnTestoIlleggibile) {
  for (const auto& [n, file] : {std::pair{1, "piccola_linea.txt"}, std::pair{2, "piccola_corsa.txt"}}) {
    SCOPED_TRACE(file);
    prova::cartella_temporanea d;
    semina(d.path(), nomi_uscite());
    const istantanea prima = fotografa(d.path());
    esito_compile r = compila(d.path(), {operazione::leggi, n, effetto::fallisce});
    EXPECT_EQ(r.uscita, build::uscita_ingresso);
    EXPECT_EQ(r.err, "scenario-tool: " + dati + "/" + file + ": " + motivo_iniettato + "\n");
    EXPECT_EQ(r.conta[operazione::crea], 0);
    EXPECT_EQ(fotografa(d.path()), prima);
  }
}

// The folder goes away, or a folder takes a file's name, while the run works:
// the real operation fails and the platform's reason is reported.
TEST(GuastoInProcesso, LaCartellaSparisceOCambia) {
  struct {
    const char* caso;
    guasto g;
    const char* motivo;
  } casi[] = {
      {"folder gone before the first text", {operazione::crea, 1, effetto::toglie_cartella}, "No such file"},
      {"folder gone before the record file", {operazione::crea, 7, effetto::toglie_cartella}, "No such file"},
      {"folder gone before the cell file is renamed", {operazione::sostituisci, 8, effetto::toglie_cartella},
       "No such file"},
      {"folder gone before a text is deleted", {operazione::cancella, 1, effetto::toglie_cartella}, "No such file"},
      {"a folder at the record file's name", {operazione::crea, 7, effetto::cartella_al_posto}, "Is a directory"},
      {"a folder at the plan file's name as it is renamed", {operazione::sostituisci, 6, effetto::cartella_al_posto},
       "directory"},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    prova::cartella_temporanea base;
    const fs::path d = base.path() / "out";
    fs::create_directory(d);
    semina(d, nomi_build());
    const istantanea prima = fotografa(d);
    esito_build r = costruisci(d, k.g);
    EXPECT_EQ(r.e.uscita, build::uscita_errore_file);
    ASSERT_TRUE(r.e.errore.has_value());
    EXPECT_EQ(r.e.errore->file, r.colpito);
    EXPECT_NE(r.e.errore->motivo.find(k.motivo), std::string::npos) << r.e.errore->motivo;
    if (!fs::exists(d)) continue;
    istantanea dopo = fotografa(d);
    const std::string colpito = fs::path(r.colpito).filename().string();
    if (k.g.e == effetto::cartella_al_posto) {
      // The folder that took the name is all there is under it.
      EXPECT_EQ(dopo[colpito], marca_cartella);
      EXPECT_TRUE(fs::is_empty(d / colpito));
      dopo.erase(colpito);
    }
    controlla_cartella(prima, dopo, nuovo_build(), "");
  }
}

// A folder removed before the run: nothing is written anywhere, not even the
// folder itself.
TEST(GuastoInProcesso, CartellaTolta) {
  prova::cartella_temporanea base;
  const fs::path d = base.path() / "tolta";
  esito_build r = costruisci(d, {});
  EXPECT_EQ(r.e.uscita, build::uscita_errore_file);
  ASSERT_TRUE(r.e.errore.has_value());
  EXPECT_EQ(r.e.errore->file, platform::unisci(d.string(), nomi.linea_txt));
  EXPECT_NE(r.e.errore->motivo.find("No such file"), std::string::npos);
  EXPECT_FALSE(fs::exists(d));
  EXPECT_TRUE(fs::is_empty(base.path()));

  esito_compile c = compila(d, {});
  EXPECT_EQ(c.uscita, build::uscita_errore_file);
  EXPECT_NE(c.err.find(platform::unisci(d.string(), nomi.piano) + ": No such file"), std::string::npos) << c.err;
  EXPECT_TRUE(fs::is_empty(base.path()));
}

// `compile --out` into folders yet to be made: made with those above them,
// or, when that fails, status 3 with the folder and the reason, and nothing
// written anywhere.
TEST(GuastoInProcesso, CompileInUnaCartellaDaFare) {
  for (const bool guasta : {false, true}) {
    SCOPED_TRACE(guasta ? "the folder cannot be made" : "the folder is made");
    prova::cartella_temporanea base;
    const fs::path d = base.path() / "nuova" / "uscite";
    esito_compile r = compila(d, {operazione::crea_cartella, guasta ? 1 : 0, effetto::fallisce}, true);
    if (!guasta) {
      EXPECT_EQ(r.uscita, build::uscita_ok) << r.err;
      EXPECT_EQ(fotografa(d), nuovo_compile());
      continue;
    }
    EXPECT_EQ(r.uscita, build::uscita_errore_file);
    EXPECT_EQ(r.err, "scenario-tool: " + d.string() + ": " + motivo_iniettato + "\n");
    EXPECT_EQ(r.conta[operazione::crea], 0);
    EXPECT_TRUE(fs::is_empty(base.path()));
  }
}

// `dump` and `plot` through a file system whose reads fail or come back
// short. A file that cannot be opened or read is reported with its name and
// the system's reason (status 66), never taken for a bad layout; a short read
// is a file that ends before its size (status 65, with the offset). Nothing
// is drawn.
TEST(GuastoInProcesso, DumpEPlotConLettureCheFalliscono) {
  prova::cartella_temporanea d;
  ASSERT_EQ(compila(d.path(), {}).uscita, build::uscita_ok);
  const std::string sim = (d.path() / nomi.record).string(), dat = (d.path() / nomi.celle).string(),
                    linea = (d.path() / nomi.piano).string(), svg = (d.path() / "route.svg").string();
  const std::vector<std::string> plot = {"plot", "--dir", d.str(), "--out", svg};
  constexpr int ultima = -1;  // the run's last read
  const struct {
    const char* caso;
    std::vector<std::string> args;
    guasto g;
    std::string colpito;
    int uscita;
    std::string messaggio;
  } casi[] = {
      {"dump: the record file cannot be opened", {"dump", sim}, {operazione::apri, 1, effetto::fallisce}, sim, 66,
       sim + ": " + motivo_iniettato},
      {"dump: the record file's read fails", {"dump", sim}, {operazione::leggi_a, 1, effetto::fallisce}, sim, 66,
       sim + ": " + motivo_iniettato},
      {"dump: the cell file comes back short", {"dump", dat, "--json"}, {operazione::leggi_a, 1, effetto::lettura_corta},
       dat, 65, dat + ": offset "},
      {"dump: the plan's last read fails while its points are listed", {"dump", linea, "--points", "0:100000"},
       {operazione::leggi_a, ultima, effetto::fallisce}, linea, 66, linea + ": " + motivo_iniettato},
      {"plot: the cell file's read fails", plot, {operazione::leggi_a, 2, effetto::fallisce}, dat, 66,
       dat + ": " + motivo_iniettato},
      {"plot: the plan comes back short", plot, {operazione::leggi_a, 3, effetto::lettura_corta}, linea, 65,
       linea + ": offset "},
  };
  auto esegui = [](const std::vector<std::string>& args, platform::FileSystem& sys, std::ostream& out,
                   std::ostream& err) {
    const std::span<const std::string> resto(args.data() + 1, args.size() - 1);
    return args[0] == "dump" ? tool::verbo_dump(resto, sys, out, err) : tool::verbo_plot(resto, sys, out, err);
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    guasto g = k.g;
    if (g.n == ultima) {
      fs_con_guasto pulito({}, d.path());
      std::ostringstream out, err;
      ASSERT_EQ(esegui(k.args, pulito, out, err), 0) << err.str();
      g.n = pulito.conta[g.op];
      ASSERT_GT(g.n, 2);
      fs::remove(svg);
    }
    fs_con_guasto sys(g, d.path());
    std::ostringstream out, err;
    EXPECT_EQ(esegui(k.args, sys, out, err), k.uscita) << err.str();
    EXPECT_EQ(sys.colpito, k.colpito);
    const std::string e = err.str();
    EXPECT_EQ(e.rfind("scenario-tool " + k.args[0] + ": " + k.messaggio, 0), 0u) << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    EXPECT_FALSE(fs::exists(svg));
  }
}

// ---- end to end: the two executables ---------------------------------------

enum class programma { builder, tool_build, tool_compile };

const char* nome_programma(programma p) {
  switch (p) {
    case programma::builder: return "R47093";
    case programma::tool_build: return "scenario-tool build";
    case programma::tool_compile: return "scenario-tool compile";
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
    case programma::builder: args = {(d / "R47093").string()}; break;
    case programma::tool_build: args = {SB_TOOL_PATH, "build", "--out", d.string()}; break;
    case programma::tool_compile:
      args = {SB_TOOL_PATH, "compile", "--line", dati + "/piccola_linea.txt", "--run", dati + "/piccola_corsa.txt",
              "--out", d.string()};
      break;
  }
  corsa c;
  if (limite > 0) {
    args.insert(args.begin(), {"-c", "ulimit -f \"$1\" && trap '' XFSZ && shift && exec \"$@\"", "sh",
                               std::to_string(limite)});
    c.uscita = prova::esegui("/bin/sh", args, nullptr, &c.err);
  } else {
    const std::string prog = args.front();
    args.erase(args.begin());
    c.uscita = come_utente ? prova::esegui_come_utente(prog, args, nullptr, &c.err)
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
       [](const fs::path& d, const std::string& c) { fs::permissions(d / c, fs::perms::owner_read); }},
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
      const std::string colpito =
          !k.colpito.empty() ? k.colpito : p == programma::tool_compile ? nomi.piano : nomi.linea_txt;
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
      {"a folder at the picture's name", [](const fs::path& svg) {
         fs::remove(svg);
         fs::create_directory(svg);
       }, "Is a directory"},
      {"a read-only earlier picture", [](const fs::path& svg) { fs::permissions(svg, fs::perms::owner_read); },
       "read-only file: Permission denied"},
      {"a read-only folder", [](const fs::path& svg) {
         fs::permissions(svg.parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
       }, "Permission denied", 0, true},
      {"a link to a file elsewhere", [](const fs::path& svg) {
         fs::remove(svg);
         fs::create_symlink(svg.parent_path().parent_path() / "altrove.txt", svg);
       }, nullptr},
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
      args.insert(args.begin(), {"-c", "ulimit -f \"$1\" && shift && exec \"$@\"", "sh", std::to_string(k.limite), SB_TOOL_PATH});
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
