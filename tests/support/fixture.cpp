/*
 * Builds scenario texts in memory, compiles them with the build step, and decodes the plan file it
 * streams; it also gives tests temporary folders, whole-file reads and writes, and golden-file
 * comparison. compila points the build state at an in-memory plan and runs build::compila. It then
 * reads the plan back through leggi_piano into per-point x and y values. Decoding failures and
 * out-of-range point lookups are reported as non-fatal gtest failures, so a test keeps running and
 * sees an empty or partial plan.
 */
#include "support/fixture.hpp"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>

#include "build/build.hpp"
#include "model/lettura_binari.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"

namespace prova {

// Each line gets its own CR LF, the last one included: {"a","b"} gives "a\r\nb\r\n", and an empty
// list gives an empty string.
std::string righe(const std::vector<std::string>& linee) {
  std::string out;
  for (const auto& l : linee) out += l + "\r\n";
  return out;
}

// For lunghezza 100 and no body the rows are [generale], "lunghezza percorso,    100", [curve] and
// [fine], each ending in CR LF.
std::string linea_minima(std::int32_t lunghezza, const std::vector<std::string>& corpo) {
  std::vector<std::string> l = {"[generale]", "lunghezza percorso,    " + std::to_string(lunghezza),
                                "[curve]"};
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
  // The build streams the plan into c.file_piano through this pointer; it is cleared afterwards so
  // the returned object holds no pointer into this local.
  c.s.uscita_piano = &c.file_piano;
  c.fermo = build::compila(c.s, piano, c.testi);
  c.s.uscita_piano = nullptr;
  // The plan is decoded only when the build produced one; otherwise piano stays empty and its M()
  // is -1.
  if (c.s.piano.esiste()) c.piano = leggi_piano(c.file_piano.byte);
  return c;
}

std::int64_t piano_letto::calcolati() const {
  // Counts the leading run of points whose x tag is not vuoto: tags value, value, vuoto, value
  // give 2.
  std::int64_t n = 0;
  while (n <= M() && vx[static_cast<std::size_t>(n)].tipo != model::tipo_valore::vuoto) ++n;
  return n;
}

model::valore_tracciato piano_letto::valore(std::int64_t j, int c) const {
  const auto& v = c == 0 ? vx : vy;
  // c of 0 picks x and any other c picks y; an index outside the plan adds a failure and yields a
  // default-constructed value.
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
  // The whole file is first scanned for its index; the reader then walks the points in order, and
  // points read before a later error are kept.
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
  // Function-local static: the embedded scenario is compiled once, on the first call, and every
  // later caller shares it.
  static const compilato c = compila(reader::componi_righe(scenario::tabella_linea()),
                                     reader::componi_righe(scenario::tabella_treno()));
  return c;
}

cartella_temporanea::cartella_temporanea() {
  static std::atomic<int> n{0};
  std::random_device rd;
  // The process id, a per-process counter and a random part keep folders apart across parallel
  // test processes and within one, e.g. sb-test-4321-1-7.
  p_ = std::filesystem::temp_directory_path() /
       ("sb-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++) + "-" +
        std::to_string(rd() % 100000));
  std::filesystem::create_directories(p_);
}

cartella_temporanea::~cartella_temporanea() {
  std::error_code ec, ec_permessi;
  // Give back write permission first, in case a test took it away. Never
  // throws: a walk that cannot go on (a path too long for the system) stops.
  for (std::filesystem::recursive_directory_iterator it(p_, ec), fine; !ec && it != fine;
       it.increment(ec)) {
    // Failures go into ec_permessi so that one entry whose permissions cannot change does not end
    // the walk, which stops only on ec.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec_permessi);
  }
  std::filesystem::permissions(p_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // Errors are held in ec, so cleanup never throws from the destructor.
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

void confronta_golden(const std::filesystem::path& golden, const std::string& visto) {
  if (std::getenv("SB_UPDATE_GOLDEN")) {
    scrivi_file(golden, visto);
    return;
  }
  // ASSERT returns from the function when the golden file is missing, so no comparison is made.
  ASSERT_TRUE(std::filesystem::exists(golden))
      << golden << " is missing; run with SB_UPDATE_GOLDEN=1";
  EXPECT_EQ(visto, leggi_file(golden)) << golden;
}

std::vector<std::string> sottocartelle(const std::filesystem::path& cartella) {
  std::vector<std::string> v;
  for (const auto& e : std::filesystem::directory_iterator(cartella)) {
    if (e.is_directory()) v.push_back(e.path().filename().string());
  }
  // Sorted because the order of directory iteration is unspecified.
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace prova
