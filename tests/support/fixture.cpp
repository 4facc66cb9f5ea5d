#include "support/fixture.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>

#include "build/build.hpp"
#include "model/lettura_binari.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"

namespace prova {

std::string righe(const std::vector<std::string>& linee) {
  std::string out;
  for (const auto& l : linee) out += l + "\r\n";
  return out;
}

std::string linea_minima(std::int32_t lunghezza, const std::vector<std::string>& corpo) {
  std::vector<std::string> l = {"[generale]", "lunghezza percorso,    " + std::to_string(lunghezza), "[curve]"};
  l.insert(l.end(), corpo.begin(), corpo.end());
  l.push_back("[fine]");
  return righe(l);
}

std::string treno_minimo(const std::vector<std::string>& righe_treno) {
  std::vector<std::string> l = {"[generale]"};
  l.insert(l.end(), righe_treno.begin(), righe_treno.end());
  l.push_back("[fine]");
  return righe(l);
}

compilato compila(const std::string& linea, const std::string& treno, std::int32_t piano) {
  compilato c;
  c.s.nome_scenario = std::string(build::nome_predefinito);
  c.s.codice_scenario = std::string(build::codice_predefinito);
  c.testi.linea = {true, true, linea, false};
  c.testi.treno = {true, true, treno, false};
  c.s.uscita_piano = &c.file_piano;
  c.fermo = build::compila(c.s, piano, c.testi);
  c.s.uscita_piano = nullptr;
  if (c.s.piano.esiste()) c.piano = leggi_piano(c.file_piano.byte);
  return c;
}

std::int64_t piano_letto::calcolati() const {
  std::int64_t n = 0;
  while (n <= M() && vx[static_cast<std::size_t>(n)].tipo != model::tipo_valore::vuoto) ++n;
  return n;
}

model::valore_tracciato piano_letto::valore(std::int64_t j, int c) const {
  const auto& v = c == 0 ? vx : vy;
  if (j < 0 || j >= static_cast<std::int64_t>(v.size())) {
    ADD_FAILURE() << "point " << j << " is not in the plan";
    return {};
  }
  return v[static_cast<std::size_t>(j)];
}

piano_letto leggi_piano(const std::string& byte) {
  piano_letto p;
  std::istringstream in(byte);
  model::indice_piano ip;
  model::errore_formato e;
  if (!model::scandisci_piano(in, byte.size(), ip, e)) {
    ADD_FAILURE() << "plan file refused: " << e.testo();
    return p;
  }
  model::lettore_piano l(in, byte.size(), ip);
  std::int64_t j;
  model::valore_tracciato x, y;
  while (l.prossimo(j, x, y)) {
    p.vx.push_back(x);
    p.vy.push_back(y);
  }
  if (l.errore()) ADD_FAILURE() << "plan file refused: " << l.errore()->testo();
  return p;
}

const compilato& embedded() {
  static const compilato c = compila(reader::componi_righe(scenario::tabella_linea()),
                                     reader::componi_righe(scenario::tabella_treno()));
  return c;
}

cartella_temporanea::cartella_temporanea() {
  static std::atomic<int> n{0};
  std::random_device rd;
  p_ = std::filesystem::temp_directory_path() /
       ("sb-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" + std::to_string(rd() % 100000));
  std::filesystem::create_directories(p_);
}

cartella_temporanea::~cartella_temporanea() {
  std::error_code ec;
  // Give back write permission first, in case a test took it away.
  for (auto& e : std::filesystem::recursive_directory_iterator(p_, ec)) {
    std::filesystem::permissions(e.path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  }
  std::filesystem::permissions(p_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
  std::filesystem::remove_all(p_, ec);
}

std::string leggi_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

void scrivi_file(const std::filesystem::path& p, const std::string& byte) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f << byte;
}


namespace {

// In a child process: becomes the program.
[[noreturn]] void diventa(const std::string& programma, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(programma.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(programma.c_str(), argv.data());
  ::_exit(127);
}

}  // namespace

int esegui(const std::string& programma, const std::vector<std::string>& args, std::string* out, std::string* err,
           const std::string& cartella) {
  // Output goes through temporary files so that neither pipe can fill up.
  cartella_temporanea tmp;
  std::string fo = (tmp.path() / "out").string(), fe = (tmp.path() / "err").string();
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!cartella.empty() && ::chdir(cartella.c_str()) != 0) ::_exit(127);
    FILE* o = std::freopen(fo.c_str(), "w", stdout);
    FILE* e = std::freopen(fe.c_str(), "w", stderr);
    FILE* i = std::freopen("/dev/null", "r", stdin);
    (void)o;
    (void)e;
    (void)i;
    diventa(programma, args);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out) *out = leggi_file(fo);
  if (err) *err = leggi_file(fe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void confronta_golden(const std::filesystem::path& golden, const std::string& visto) {
  if (std::getenv("SB_UPDATE_GOLDEN")) {
    scrivi_file(golden, visto);
    return;
  }
  ASSERT_TRUE(std::filesystem::exists(golden)) << golden << " is missing; run with SB_UPDATE_GOLDEN=1";
  EXPECT_EQ(visto, leggi_file(golden)) << golden;
}

std::vector<std::string> sottocartelle(const std::filesystem::path& cartella) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(cartella)) {
    if (e.is_directory()) v.push_back(e.path().filename().string());
  }
  std::sort(v.begin(), v.end());
  return v;
}

pid_t avvia(const std::string& programma, const std::vector<std::string>& args, const std::string& err) {
  pid_t pid = ::fork();
  if (pid == 0) {
    int fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int nulla = ::open("/dev/null", O_RDWR);
    if (fd < 0 || nulla < 0) ::_exit(127);
    ::dup2(fd, 2);
    ::dup2(nulla, 1);
    ::dup2(nulla, 0);
    diventa(programma, args);
  }
  return pid;
}

int aspetta(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

constexpr const char* setpriv = "/usr/bin/setpriv";

std::optional<std::vector<std::string>> come_utente_normale() {
  if (::geteuid() != 0) return std::vector<std::string>{};
  if (::access(setpriv, X_OK) != 0) return std::nullopt;
  return std::vector<std::string>{setpriv, "--reuid=65534", "--regid=65534", "--clear-groups", "--"};
}

int esegui_come_utente(const std::string& programma, const std::vector<std::string>& args, std::string* out,
                       std::string* err) {
  std::vector<std::string> parole = come_utente_normale().value_or(std::vector<std::string>{});
  if (parole.empty()) return esegui(programma, args, out, err);
  const std::string primo = parole.front();
  parole.erase(parole.begin());
  parole.push_back(programma);
  parole.insert(parole.end(), args.begin(), args.end());
  return esegui(primo, parole, out, err);
}

void cedi_a_utente(const std::filesystem::path& p) {
  if (::geteuid() != 0) return;
  if (::chown(p.c_str(), 65534, 65534) != 0) return;
  std::error_code ec;
  for (auto& e : std::filesystem::recursive_directory_iterator(p, ec)) {
    if (::lchown(e.path().c_str(), 65534, 65534) != 0) return;
  }
}

}  // namespace prova
