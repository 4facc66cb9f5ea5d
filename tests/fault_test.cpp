// Failing file operations in process, through a file system that fails the
// n-th operation of a kind (or removes the folder, or puts a folder at a
// file's name, or reads short): while the builder, `scenario-tool build` and
// `compile` write a package, and while `dump` and `plot` read one. Whatever
// fails and wherever it fails, the run ends with its status and a report that
// names the file and the reason; every file that was in the folder before is
// either as it was or replaced whole by this run's content, the file that
// failed is as it was, and no temporary file is left behind. The same, end to
// end with the executables, is in fault_exec_test.cpp.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "build/build.hpp"
#include "build/sostituzione.hpp"
#include "platform/platform.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/cartelle.hpp"
#include "support/fixture.hpp"
#include "tool/dump.hpp"
#include "tool/plot.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace {

namespace fs = std::filesystem;
using namespace prova;

const std::string dati = SB_TESTDATA;
const build::nomi_file nomi = build::nomi(build::nome_predefinito, build::codice_predefinito);

// ---- a file system that fails on request -----------------------------------

enum class operazione {
  crea,
  scrivi,
  completa,
  sostituisci,
  cancella,
  leggi,
  apri,
  leggi_a,
  crea_cartella,
  sposta,
  sincronizza
};

const char* nome_operazione(operazione o) {
  switch (o) {
    case operazione::crea:
      return "create";
    case operazione::scrivi:
      return "write";
    case operazione::completa:
      return "sync";
    case operazione::sostituisci:
      return "rename";
    case operazione::cancella:
      return "delete";
    case operazione::leggi:
      return "read";
    case operazione::apri:
      return "open";
    case operazione::leggi_a:
      return "read at";
    case operazione::crea_cartella:
      return "make folder";
    case operazione::sposta:
      return "move";
    case operazione::sincronizza:
      return "sync folder";
  }
  return "?";
}

enum class effetto {
  fallisce,           // the operation reports a failure of its own
  toglie_cartella,    // the folder is removed, then the real operation runs
  cartella_al_posto,  // a folder appears at the file's name, then the real operation runs
  lettura_corta,      // a read gives half the bytes asked for, as if the file ended there
  fallisce_da_qui,    // this operation and every later one of its kind fail
  ucciso,             // the program is killed here (SIGKILL: nothing more runs)
  segnale,            // a request to end (SIGTERM) comes here
};

struct guasto {
  operazione op = operazione::crea;
  int n = 0;  // the n-th operation of that kind (counted from 1); 0: none
  effetto e = effetto::fallisce;
};

const std::string motivo_iniettato = "device failure (injected)";

// Wraps the native file system and counts its operations; the n-th of one
// kind fails as the fault says.
class fs_con_guasto final : public platform::file_system {
 public:
  fs_con_guasto(guasto g, fs::path cartella) : g_(g), cartella_(std::move(cartella)) {}

  std::map<operazione, int> conta;
  std::size_t operazioni = 0;         // all operations so far
  std::optional<std::size_t> quando;  // the ordinal of the one that failed
  std::string colpito;                // full name of the file whose operation failed
  std::vector<std::pair<operazione, std::string>> dopo;  // the operations after it

  // True when this operation is to fail here and now (then `err` says why).
  bool scatta(operazione op, const std::string& percorso, platform::errore_file& err) {
    ++operazioni;
    if (quando) dopo.emplace_back(op, percorso);
    ++conta[op];
    if (g_.e == effetto::fallisce_da_qui && op == g_.op && g_.n > 0 && conta[op] > g_.n) {
      err = {percorso, motivo_iniettato};
      return true;
    }
    if (conta[op] != g_.n || op != g_.op) return false;
    quando = operazioni;
    colpito = percorso;
    switch (g_.e) {
      case effetto::fallisce:
      case effetto::fallisce_da_qui:
        err = {percorso, motivo_iniettato};
        return true;
      case effetto::ucciso:
        ::raise(SIGKILL);
        return false;
      case effetto::segnale:
        ::raise(SIGTERM);
        return false;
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
  bool leggi(const std::string& p, std::string& byte, platform::errore_file& err) override {
    return !scatta(operazione::leggi, p, err) && nativo_->leggi(p, byte, err);
  }
  std::unique_ptr<platform::file_in_scrittura> crea(const std::string& p,
                                                    platform::errore_file& err) override;
  bool di_altro_utente(const std::string& p) override { return nativo_->di_altro_utente(p); }
  bool cancella(const std::string& p, platform::errore_file& err) override {
    return !scatta(operazione::cancella, p, err) && nativo_->cancella(p, err);
  }
  std::unique_ptr<platform::file_in_lettura> apri(const std::string& p,
                                                  platform::errore_file& err) override;
  bool crea_cartella(const std::string& c, platform::errore_file& err) override {
    return !scatta(operazione::crea_cartella, c, err) && nativo_->crea_cartella(c, err);
  }
  bool elenca(const std::string& c, std::vector<std::string>& nomi,
              platform::errore_file& err) override {
    return nativo_->elenca(c, nomi, err);
  }
  bool sposta(const std::string& da, const std::string& a, platform::errore_file& err) override {
    return !scatta(operazione::sposta, da, err) && nativo_->sposta(da, a, err);
  }
  bool sincronizza_cartella(const std::string& c, platform::errore_file& err) override {
    return !scatta(operazione::sincronizza, c, err) && nativo_->sincronizza_cartella(c, err);
  }
  bool temporaneo_orfano(std::string_view nome) override {
    return nativo_->temporaneo_orfano(nome);
  }
  bool rendi_eseguibile(const std::string& p, platform::errore_file& err) override {
    return nativo_->rendi_eseguibile(p, err);
  }
  std::unique_ptr<platform::blocco_cartella> blocca_cartella(
      const std::string& c, presa modo, std::chrono::milliseconds attesa,
      const std::function<void(const std::string&)>& in_attesa,
      platform::errore_file& err) override {
    return nativo_->blocca_cartella(c, modo, attesa, in_attesa, err);
  }
  std::unique_ptr<platform::blocco_cartella> trattieni_fine() override {
    return nativo_->trattieni_fine();
  }
  std::unique_ptr<platform::blocco_cartella> togli_se_interrotto(const std::string& p) override {
    return nativo_->togli_se_interrotto(p);
  }

 private:
  guasto g_;
  fs::path cartella_;
  std::unique_ptr<platform::file_system> nativo_ = platform::file_system_nativo();
};

class file_con_guasto final : public platform::file_in_scrittura {
 public:
  file_con_guasto(fs_con_guasto& fs, std::string percorso,
                  std::unique_ptr<platform::file_in_scrittura> f)
      : fs_(fs), percorso_(std::move(percorso)), f_(std::move(f)) {}
  bool scrivi(const void* dati, std::size_t n, platform::errore_file& err) override {
    return !fs_.scatta(operazione::scrivi, percorso_, err) && f_->scrivi(dati, n, err);
  }
  bool scrivi_a(std::uint64_t offset, const void* dati, std::size_t n,
                platform::errore_file& err) override {
    return !fs_.scatta(operazione::scrivi, percorso_, err) && f_->scrivi_a(offset, dati, n, err);
  }
  bool completa(platform::errore_file& err) override {
    return !fs_.scatta(operazione::completa, percorso_, err) && f_->completa(err);
  }
  bool sostituisci(platform::errore_file& err) override {
    return !fs_.scatta(operazione::sostituisci, percorso_, err) && f_->sostituisci(err);
  }

 private:
  fs_con_guasto& fs_;
  std::string percorso_;
  std::unique_ptr<platform::file_in_scrittura> f_;
};

class lettura_con_guasto final : public platform::file_in_lettura {
 public:
  lettura_con_guasto(fs_con_guasto& fs, std::string percorso,
                     std::unique_ptr<platform::file_in_lettura> f)
      : fs_(fs), percorso_(std::move(percorso)), f_(std::move(f)) {}
  std::uint64_t dimensione() const override { return f_->dimensione(); }
  bool leggi_a(std::uint64_t offset, void* dati, std::size_t n, std::size_t& letti,
               platform::errore_file& err) override {
    if (fs_.scatta(operazione::leggi_a, percorso_, err)) return false;
    if (std::exchange(fs_.corta, false)) n /= 2;
    return f_->leggi_a(offset, dati, n, letti, err);
  }

 private:
  fs_con_guasto& fs_;
  std::string percorso_;
  std::unique_ptr<platform::file_in_lettura> f_;
};

std::unique_ptr<platform::file_in_lettura> fs_con_guasto::apri(const std::string& p,
                                                               platform::errore_file& err) {
  if (scatta(operazione::apri, p, err)) return nullptr;
  auto f = nativo_->apri(p, err);
  if (!f) return nullptr;
  return std::make_unique<lettura_con_guasto>(*this, p, std::move(f));
}

std::unique_ptr<platform::file_in_scrittura> fs_con_guasto::crea(const std::string& p,
                                                                 platform::errore_file& err) {
  if (scatta(operazione::crea, p, err)) return nullptr;
  auto f = nativo_->crea(p, err);
  if (!f) return nullptr;
  return std::make_unique<file_con_guasto>(*this, p, std::move(f));
}

struct finestra_muta final : platform::finestra_sistema {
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

// What `compile` leaves in a folder that held one more file.
istantanea nuovo_compile_con(const std::string& nome, const std::string& byte) {
  istantanea n = nuovo_compile();
  n[nome] = byte;
  return n;
}

// The operations of each kind a clean run makes in a folder holding an
// earlier package: the builder's start-up sequence, or `compile`.
std::map<operazione, int> operazioni_di(bool builder) {
  prova::cartella_temporanea d;
  semina(d.path(), builder ? nomi_build() : nomi_uscite());
  return builder ? costruisci(d.path(), {}).conta : compila(d.path(), {}).conta;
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

// The package after a failure: the whole earlier one, or (a failure that only
// kept a leftover from being removed) the whole new one once the next run in
// the folder has tidied it, or (a failure once every new file was in, with
// the journal or the earlier files kept as the end of the replace is not
// sure) the whole new one once the next run has finished the replace. True
// in that last case.
bool controlla_pacchetto(const fs::path& d, int uscita, const istantanea& prima,
                         const istantanea& nuovo, const std::function<int()>& di_nuovo) {
  bool da_finire = false;
  if (uscita == build::uscita_errore_file) {
    for (const auto& [nome, byte] : fotografa(d))
      da_finire = da_finire || nome == build::nome_giornale || build::messo_da_parte(nome);
  }
  if (uscita == build::uscita_errore_file && !da_finire) {
    const istantanea dopo = fotografa(d);
    for (const auto& u : nomi_uscite()) EXPECT_EQ(dopo.at(u), prima.at(u)) << u;
    return false;
  }
  if (!da_finire) {
    EXPECT_EQ(uscita, build::uscita_ok);
  }
  EXPECT_EQ(di_nuovo(), build::uscita_ok);
  const istantanea dopo = fotografa(d);
  for (const auto& u : nomi_uscite()) EXPECT_EQ(dopo.at(u), nuovo.at(u)) << u;
  for (const auto& [nome, byte] : dopo) EXPECT_NE(nome[0], '.') << nome << " left behind";
  return da_finire;
}

TEST(GuastoInProcesso, BuildOgniOperazioneCheFallisce) {
  const istantanea& nuovo = nuovo_build();
  std::map<operazione, int> totali = operazioni_di(true);
  // Five texts and documents, three outputs, the journal of their replace.
  ASSERT_EQ(totali[operazione::crea], 9);
  ASSERT_EQ(totali[operazione::completa], 9);
  ASSERT_EQ(totali[operazione::sostituisci], 9);
  // The earlier outputs kept aside, then removed with the two texts and the journal.
  ASSERT_EQ(totali[operazione::sposta], 3);
  ASSERT_EQ(totali[operazione::cancella], 6);
  ASSERT_GE(totali[operazione::sincronizza], 2);
  ASSERT_GE(totali[operazione::scrivi], 9);
  const std::set<std::string> testi = {nomi.linea_txt, nomi.treno_txt};
  const std::set<std::string> documenti = {nomi.note, nomi.rallentamenti, nomi.scheda};
  for (operazione op :
       {operazione::crea, operazione::scrivi, operazione::completa, operazione::sostituisci,
        operazione::cancella, operazione::sposta, operazione::sincronizza}) {
    for (int n : ordinali(totali[op])) {
      SCOPED_TRACE(std::string(nome_operazione(op)) + " #" + std::to_string(n));
      prova::cartella_temporanea d;
      semina(d.path(), nomi_build());
      const istantanea prima = fotografa(d.path());
      esito_build r = costruisci(d.path(), {op, n, effetto::fallisce});
      // After the failure the run only removes what it wrote and puts the
      // earlier package back: nothing more is written.
      for (const auto& [dopo_op, percorso] : r.dopo) {
        EXPECT_TRUE(dopo_op == operazione::cancella || dopo_op == operazione::sposta ||
                    dopo_op == operazione::sincronizza)
            << "the run went on after the failure: " << nome_operazione(dopo_op) << " " << percorso;
      }
      const std::string colpito = fs::path(r.colpito).filename().string();
      const bool finito_dopo = controlla_pacchetto(
          d.path(), r.e.uscita, prima, nuovo, [&] { return costruisci(d.path(), {}).e.uscita; });
      if (r.e.uscita == build::uscita_ok || finito_dopo) continue;
      ASSERT_TRUE(r.e.errore.has_value());
      EXPECT_EQ(r.e.errore->file, r.colpito);
      EXPECT_EQ(r.e.errore->motivo, motivo_iniettato);
      const istantanea dopo = fotografa(d.path());
      // A text is deleted only after it has been written whole: a failed
      // delete leaves this run's text, not the earlier one.
      controlla_cartella(
          prima, dopo, nuovo,
          op == operazione::cancella || op == operazione::sincronizza ? "" : colpito);
      // Stopped at a document: neither scenario text stays behind.
      if (documenti.count(colpito)) {
        for (const auto& t : testi) EXPECT_FALSE(dopo.count(t)) << t << " left behind";
      }
    }
  }
}

TEST(GuastoInProcesso, CompileOgniOperazioneCheFallisce) {
  const istantanea& nuovo = nuovo_compile();
  std::map<operazione, int> totali = operazioni_di(false);
  ASSERT_EQ(totali[operazione::crea], 4);
  // The earlier files kept aside and the journal: an author's texts are never deleted.
  ASSERT_EQ(totali[operazione::cancella], 4);
  ASSERT_EQ(totali[operazione::sposta], 3);
  for (operazione op :
       {operazione::crea, operazione::scrivi, operazione::completa, operazione::sostituisci,
        operazione::sposta, operazione::sincronizza, operazione::cancella}) {
    for (int n : ordinali(totali[op])) {
      SCOPED_TRACE(std::string(nome_operazione(op)) + " #" + std::to_string(n));
      prova::cartella_temporanea d;
      semina(d.path(), nomi_uscite());
      const istantanea prima = fotografa(d.path());
      esito_compile r = compila(d.path(), {op, n, effetto::fallisce});
      const bool finito_dopo = controlla_pacchetto(d.path(), r.uscita, prima, nuovo,
                                                   [&] { return compila(d.path(), {}).uscita; });
      if (r.uscita == build::uscita_ok || finito_dopo) continue;
      EXPECT_NE(r.err.find(r.colpito + ": " + motivo_iniettato), std::string::npos) << r.err;
      // A failure before the renames, between the package's writes
      // included, and one in the middle of them alike leave the whole
      // earlier package, and a failure in the replace says so.
      EXPECT_EQ(fotografa(d.path()), prima);
      if (op == operazione::sposta || op == operazione::sostituisci) {
        EXPECT_NE(r.err.find("the earlier package is as it was"), std::string::npos) << r.err;
      }
    }
  }
}

// Renames that fail and undoing that fails too: the journal stays, `dump` and
// `plot` refuse the folder naming it, and the next run in the folder puts the
// earlier package back (its files still kept aside) and says so.
TEST(GuastoInProcesso, UnaSostituzioneCheNonSiAnnulla) {
  // The first rename failing has moved nothing: there is nothing to undo.
  for (const int n : {2, 3}) {
    SCOPED_TRACE("rename #" + std::to_string(n) + " and every one after it fail");
    prova::cartella_temporanea d;
    semina(d.path(), nomi_uscite());
    const istantanea prima = fotografa(d.path());
    esito_compile r = compila(d.path(), {operazione::sposta, n, effetto::fallisce_da_qui});
    EXPECT_EQ(r.uscita, build::uscita_errore_file);
    EXPECT_NE(r.err.find("the package replace is unfinished: the next run that writes into the "
                         "folder finishes it"),
              std::string::npos)
        << r.err;
    const std::string giornale = platform::unisci(d.str(), build::nome_giornale);
    ASSERT_TRUE(fs::exists(giornale));
    for (const char* verbo : {"dump", "plot"}) {
      SCOPED_TRACE(verbo);
      auto sys = platform::file_system_nativo();
      std::ostringstream out, err;
      const std::vector<std::string> args =
          verbo == std::string("dump")
              ? std::vector<std::string>{(d.path() / nomi.record).string()}
              : std::vector<std::string>{"--dir", d.str(), "--out", (d.path() / "x.svg").string()};
      const int u = verbo == std::string("dump") ? tool::verbo_dump(args, *sys, out, err)
                                                 : tool::verbo_plot(args, *sys, out, err);
      EXPECT_EQ(u, tool::uscita_ingresso);
      EXPECT_NE(
          err.str().find(giornale + ": a replace of the package in this folder was interrupted"),
          std::string::npos)
          << err.str();
    }
    // What the next run finds to do: the earlier package back, whole.
    auto sys = platform::file_system_nativo();
    build::riordino fatto;
    platform::errore_file e;
    ASSERT_TRUE(build::riordina_cartella(*sys, d.str(), fatto, e)) << e.testo();
    EXPECT_EQ(fatto.sostituzione, build::riordino::stato_giornale::annullato);
    EXPECT_EQ(fotografa(d.path()), prima);
    // And says so.
    ASSERT_EQ(compila(d.path(), {operazione::sposta, n, effetto::fallisce_da_qui}).uscita,
              build::uscita_errore_file);
    const esito_compile poi = compila(d.path(), {});
    EXPECT_EQ(poi.uscita, build::uscita_ok);
    EXPECT_NE(
        poi.err.find(d.str() +
                     ": undid the package replace an interrupted run left unfinished: the earlier "
                     "package is back\n"),
        std::string::npos)
        << poi.err;
    EXPECT_EQ(fotografa(d.path()), nuovo_compile_con("altro.txt", "not ours"));
  }
}

// Runs `corsa` in a child process; its exit status, 128 + the signal that
// ended it.
int in_un_figlio(const std::function<int()>& corsa) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(corsa());
  int stato = 0;
  ::waitpid(pid, &stato, 0);
  return WIFSIGNALED(stato) ? 128 + WTERMSIG(stato) : WEXITSTATUS(stato);
}

// Killed (SIGKILL: nothing more runs) at every step of the replace: the next
// run in the folder finds the package either whole as it was or whole as
// the killed run made it, never mixed, says what it did, and removes the
// temporary files the killed run left. Told to end (SIGTERM) at the same
// steps, the run finishes the replace first, then ends by the signal.
TEST(GuastoInProcesso, UccisoOInterrottoDuranteLaSostituzione) {
  const istantanea& nuovo = nuovo_compile();
  std::map<operazione, int> totali = operazioni_di(false);
  // The steps of the window: the journal made (the fourth file), the earlier
  // files aside, the new ones in, the folder synced, what was kept aside and
  // the journal removed.
  std::vector<guasto> passi;
  passi.push_back({operazione::crea, 4});
  passi.push_back({operazione::completa, 4});
  for (operazione op : {operazione::sposta, operazione::sostituisci, operazione::sincronizza,
                        operazione::cancella}) {
    for (int n = 1; n <= totali[op]; ++n) passi.push_back({op, n});
  }
  ASSERT_GE(passi.size(), 14u);
  for (const effetto e : {effetto::ucciso, effetto::segnale}) {
    for (guasto g : passi) {
      g.e = e;
      SCOPED_TRACE(std::string(e == effetto::ucciso ? "SIGKILL" : "SIGTERM") + " at " +
                   nome_operazione(g.op) + " #" + std::to_string(g.n));
      prova::cartella_temporanea d;
      semina(d.path(), nomi_uscite());
      const istantanea prima = fotografa(d.path());
      const int uscita = in_un_figlio([&] { return compila(d.path(), g).uscita; });
      if (e == effetto::segnale) {
        EXPECT_EQ(uscita, 128 + SIGTERM);
        const istantanea dopo = fotografa(d.path());
        for (const auto& u : nomi_uscite()) EXPECT_EQ(dopo.at(u), nuovo.at(u)) << u;
        for (const auto& [nome, byte] : dopo) EXPECT_NE(nome[0], '.') << nome << " left behind";
        continue;
      }
      EXPECT_EQ(uscita, 128 + SIGKILL);
      bool lasciato = false;  // a journal or a temporary file
      for (const auto& [nome, byte] : fotografa(d.path())) lasciato = lasciato || nome[0] == '.';
      auto sys = platform::file_system_nativo();
      build::riordino fatto;
      platform::errore_file err;
      ASSERT_TRUE(build::riordina_cartella(*sys, d.str(), fatto, err)) << err.testo();
      const istantanea dopo = fotografa(d.path());
      const bool come_prima = dopo.at(nomi.piano) == prima.at(nomi.piano);
      for (const auto& u : nomi_uscite())
        EXPECT_EQ(dopo.at(u), (come_prima ? prima : nuovo).at(u)) << u;
      for (const auto& [nome, byte] : dopo) EXPECT_NE(nome[0], '.') << nome << " left behind";
      // What the next run says it found is what it left.
      if (fatto.sostituzione != build::riordino::stato_giornale::nessuno) {
        EXPECT_EQ(fatto.sostituzione == build::riordino::stato_giornale::completato, !come_prima);
      }
      EXPECT_EQ(fatto.temporanei_tolti +
                        (fatto.sostituzione != build::riordino::stato_giornale::nessuno) >
                    0,
                lasciato);
    }
  }
}

// `build` (and the builder) told to end while it works: the scenario texts it
// wrote go with its temporary files, wherever it was.
TEST(GuastoInProcesso, BuildInterrottoTogleITesti) {
  for (const guasto g : {guasto{operazione::crea, 2, effetto::segnale},
                         guasto{operazione::crea, 3, effetto::segnale},
                         guasto{operazione::cancella, 1, effetto::segnale},
                         guasto{operazione::crea, 6, effetto::segnale},
                         guasto{operazione::sostituisci, 9, effetto::segnale}}) {
    SCOPED_TRACE(std::string(nome_operazione(g.op)) + " #" + std::to_string(g.n));
    prova::cartella_temporanea d;
    EXPECT_EQ(in_un_figlio([&] { return costruisci(d.path(), g).e.uscita; }), 128 + SIGTERM);
    const istantanea dopo = fotografa(d.path());
    EXPECT_FALSE(dopo.count(nomi.linea_txt));
    EXPECT_FALSE(dopo.count(nomi.treno_txt));
    for (const auto& [nome, byte] : dopo) EXPECT_NE(nome[0], '.') << nome << " left behind";
  }
}

// A text that cannot be read ends `compile` before anything is written: status
// 66 and a report that names the file, the earlier package untouched.
TEST(GuastoInProcesso, CompileUnTestoIlleggibile) {
  for (const auto& [n, file] :
       {std::pair{1, "piccola_linea.txt"}, std::pair{2, "piccola_corsa.txt"}}) {
    SCOPED_TRACE(file);
    prova::cartella_temporanea d;
    semina(d.path(), nomi_uscite());
    const istantanea prima = fotografa(d.path());
    esito_compile r = compila(d.path(), {operazione::leggi, n, effetto::fallisce});
    EXPECT_EQ(r.uscita, tool::uscita_ingresso);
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
      {"folder gone before the first text",
       {operazione::crea, 1, effetto::toglie_cartella},
       "No such file"},
      {"folder gone before the record file",
       {operazione::crea, 7, effetto::toglie_cartella},
       "No such file"},
      {"folder gone before the cell file is renamed",
       {operazione::sostituisci, 8, effetto::toglie_cartella},
       "No such file"},
      {"folder gone before a text is deleted",
       {operazione::cancella, 1, effetto::toglie_cartella},
       "No such file"},
      {"a folder at the record file's name",
       {operazione::crea, 7, effetto::cartella_al_posto},
       "Is a directory"},
      {"a folder at the plan file's name as it is renamed",
       {operazione::sostituisci, 6, effetto::cartella_al_posto},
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
  // The folder is the first thing the run takes (its lock): it names it.
  EXPECT_EQ(r.e.errore->file, d.string());
  EXPECT_NE(r.e.errore->motivo.find("No such file"), std::string::npos);
  EXPECT_FALSE(fs::exists(d));
  EXPECT_TRUE(fs::is_empty(base.path()));

  esito_compile c = compila(d, {});
  EXPECT_EQ(c.uscita, build::uscita_errore_file);
  EXPECT_NE(c.err.find(d.string() + ": No such file"), std::string::npos) << c.err;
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
    esito_compile r =
        compila(d, {operazione::crea_cartella, guasta ? 1 : 0, effetto::fallisce}, true);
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
                    linea = (d.path() / nomi.piano).string(),
                    svg = (d.path() / "route.svg").string();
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
      {"dump: the record file cannot be opened",
       {"dump", sim},
       {operazione::apri, 1, effetto::fallisce},
       sim,
       66,
       sim + ": " + motivo_iniettato},
      {"dump: the record file's read fails",
       {"dump", sim},
       {operazione::leggi_a, 1, effetto::fallisce},
       sim,
       66,
       sim + ": " + motivo_iniettato},
      {"dump: the cell file comes back short",
       {"dump", dat, "--json"},
       {operazione::leggi_a, 1, effetto::lettura_corta},
       dat,
       65,
       dat + ": offset "},
      {"dump: the plan's last read fails while its points are listed",
       {"dump", linea, "--points", "0:100000"},
       {operazione::leggi_a, ultima, effetto::fallisce},
       linea,
       66,
       linea + ": " + motivo_iniettato},
      {"plot: the cell file's read fails",
       plot,
       {operazione::leggi_a, 2, effetto::fallisce},
       dat,
       66,
       dat + ": " + motivo_iniettato},
      {"plot: the plan comes back short",
       plot,
       {operazione::leggi_a, 3, effetto::lettura_corta},
       linea,
       65,
       linea + ": offset "},
  };
  auto esegui = [](const std::vector<std::string>& args, platform::file_system& sys,
                   std::ostream& out, std::ostream& err) {
    const std::span<const std::string> resto(args.data() + 1, args.size() - 1);
    return args[0] == "dump" ? tool::verbo_dump(resto, sys, out, err)
                             : tool::verbo_plot(resto, sys, out, err);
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

}  // namespace

// ---- a journal the tool did not write ---------------------------------------

// A journal planted in the folder, damaged, or too large: the run refuses the
// folder with status 3, naming the journal and what is wrong, and touches
// nothing at all, the author's texts, the package and the planted files
// included.
TEST(GiornaleEstraneo, NessunFileToccato) {
  const std::string& piano = nomi.piano;
  const std::string& sim = nomi.record;
  const std::string& dat = nomi.celle;
  const struct {
    const char* caso;
    std::string giornale;
    std::vector<std::string> piantati;  // files planted beside it
    std::string perche;
  } casi[] = {
      {"the author's texts and notes, with a package file missing",
       "sostituzione pacchetto 1\nL_linea.txt\t\nL_R1-.txt\t\nnotes_mine.txt\t\nL_R1.dat\t\nfine\n",
       {"L_linea.txt", "L_R1-.txt", "notes_mine.txt"},
       "it names 4 files"},
      {"a text to be overwritten by a planted kept-aside file",
       "sostituzione pacchetto 1\nthesis.txt\t.tmp-prima-x\n" + sim + "\t\nfine\n",
       {"thesis.txt", ".tmp-prima-x"},
       "not a scenario's record and cell files"},
      {"package files, kept aside under a name the tool never makes",
       "sostituzione pacchetto 1\n" + piano + "\t.tmp-prima-1\n" + sim + "\t.tmp-prima-7\n" + dat +
           "\t\nfine\n",
       {".tmp-prima-7"},
       "\".tmp-prima-7\" is not a name this program keeps a file aside under"},
      {"a record file and a cell file of two scenarios",
       "sostituzione pacchetto 1\nA_X.sim\t\nB_X.dat\t\nfine\n",
       {"A_X.sim"},
       "not a scenario's record and cell files"},
      {"the plan file of another scenario",
       "sostituzione pacchetto 1\nAltro_linea.dat\t\n" + sim + "\t\n" + dat + "\t\nfine\n",
       {"Altro_linea.dat"},
       "not the plan file of the same scenario"},
      {"a path out of the folder",
       "sostituzione pacchetto 1\n../x_R.sim\t\n../x_R.dat\t\nfine\n",
       {},
       "is not a name of a package's file"},
      {"a package file under a temporary's name",
       "sostituzione pacchetto 1\n.tmp-7ffffffe-V_R.sim\t\n.tmp-7ffffffe-V_R.dat\t\nfine\n",
       {".tmp-7ffffffe-V_R.sim"},
       "is not a name of a package's file"},
      {"cut short", "sostituzione pacchetto 1\n" + sim + "\t\n" + dat, {}, "it is cut short"},
      {"not a journal", "hello\n", {}, "a journal's first and last lines"},
      {"larger than a journal",
       "sostituzione pacchetto 1\n" + std::string(5000, 'x') + "\t\nfine\n",
       {},
       "too large for a journal ("},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    prova::cartella_temporanea d;
    semina(d.path(), nomi_uscite());
    for (const std::string& p : k.piantati) scrivi_file(d.path() / p, "planted " + p);
    scrivi_file(d.path() / std::string(build::nome_giornale), k.giornale);
    const istantanea prima = fotografa(d.path());
    const esito_compile r = compila(d.path(), {});
    EXPECT_EQ(r.uscita, build::uscita_errore_file);
    const std::string giornale = platform::unisci(d.str(), build::nome_giornale);
    EXPECT_NE(r.err.find(giornale + ": not acted on: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(k.perche), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing in the folder was touched"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("remove the journal"), std::string::npos) << r.err;
    EXPECT_EQ(fotografa(d.path()), prima);
  }
}

// A journal far larger than any the tool writes is refused by its size,
// never read whole.
TEST(GiornaleEstraneo, UnGiornaleEnormeRifiutatoDallaDimensione) {
  prova::cartella_temporanea d;
  const fs::path giornale = d.path() / std::string(build::nome_giornale);
  scrivi_file(giornale, "sostituzione pacchetto 1\n");
  fs::resize_file(giornale, std::uintmax_t{64} << 20);  // sparse: no disk taken
  fs_con_guasto sys({}, d.path());
  build::riordino r;
  platform::errore_file err;
  EXPECT_FALSE(build::riordina_cartella(sys, d.str(), r, err));
  EXPECT_NE(err.motivo.find("too large for a journal (67108864 bytes"), std::string::npos)
      << err.motivo;
  EXPECT_EQ(sys.conta[operazione::leggi_a], 0);
  EXPECT_TRUE(fs::exists(giornale));
}

// A journal of another user is never acted on, however sound it looks.
TEST(GiornaleEstraneo, DiUnAltroUtente) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  prova::cartella_temporanea d;
  semina(d.path(), nomi_uscite());
  const fs::path giornale = d.path() / std::string(build::nome_giornale);
  scrivi_file(giornale, "sostituzione pacchetto 1\n" + nomi.piano + "\t\n" + nomi.record + "\t\n" +
                            nomi.celle + "\t\nfine\n");
  ASSERT_EQ(::chown(giornale.c_str(), 65534, 65534), 0);
  const istantanea prima = fotografa(d.path());
  const esito_compile r = compila(d.path(), {});
  EXPECT_EQ(r.uscita, build::uscita_errore_file);
  EXPECT_NE(r.err.find("the journal belongs to another user"), std::string::npos) << r.err;
  EXPECT_EQ(fotografa(d.path()), prima);
}

// The end of a replace that cannot be made sure: a folder that cannot be put
// on the disk keeps the journal and the earlier files kept aside, a journal
// that cannot be removed is reported, and either way the next run finishes
// the replace (the new package, whole) and says so.
TEST(GiornaleEstraneo, LaFineDiUnaSostituzioneNonSicura) {
  const struct {
    const char* caso;
    guasto g;
  } casi[] = {
      {"the folder's sync after the new files are in",
       {operazione::sincronizza, 2, effetto::fallisce}},
      {"the journal's removal", {operazione::cancella, 1, effetto::fallisce}},
      {"the folder's sync after the journal's removal",
       {operazione::sincronizza, 3, effetto::fallisce}},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.caso);
    prova::cartella_temporanea d;
    semina(d.path(), nomi_uscite());
    const esito_compile r = compila(d.path(), k.g);
    EXPECT_EQ(r.uscita, build::uscita_errore_file) << r.err;
    EXPECT_NE(r.err.find(r.colpito + ": " + motivo_iniettato), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("the package replace is unfinished: the next run that writes into the "
                         "folder finishes it"),
              std::string::npos)
        << r.err;
    // The earlier files are still kept aside.
    const istantanea dopo = fotografa(d.path());
    for (const char* prima : {".tmp-prima-1", ".tmp-prima-2", ".tmp-prima-3"})
      EXPECT_TRUE(dopo.count(prima)) << prima;
    const esito_compile poi = compila(d.path(), {});
    EXPECT_EQ(poi.uscita, build::uscita_ok) << poi.err;
    if (dopo.count(std::string(build::nome_giornale))) {
      EXPECT_NE(poi.err.find("finished replacing the package an interrupted run had put in place"),
                std::string::npos)
          << poi.err;
    }
    EXPECT_EQ(fotografa(d.path()), nuovo_compile_con("altro.txt", "not ours"));
  }
}
