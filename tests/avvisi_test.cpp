// The warnings pass: what the build reads differently from what the author
// wrote. Each fixture shows the silent reading and the warning at its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "build/avvisi.hpp"
#include "build/controllo.hpp"
#include "model/codici.hpp"
#include "model/file_binari.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "scenario_sintetico.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<model::diagnostica> avvisi(const std::string& linea, const std::string& treno) {
  prova::compilato c = prova::compila(linea, treno);
  std::vector<model::diagnostica> v;
  build::aggiungi_avvisi(linea, treno, c.s, v);
  return v;
}

// "treno:12:5 W4 message" for each warning, to read in a failure.
std::string descrivi(const std::vector<model::diagnostica>& v, const std::string& linea, const std::string& treno) {
  std::ostringstream os;
  for (const auto& d : v) {
    const std::string& t = d.testo == model::testo_sorgente::linea ? linea : treno;
    auto lc = build::posizione_in(t, d.item.inizio);
    os << (d.testo == model::testo_sorgente::linea ? "linea" : "treno") << ":" << lc.riga << ":" << lc.colonna << " "
       << d.codice << " " << d.messaggio << "\n";
    for (const auto& n : d.note) os << "    " << (n.aiuto ? "help: " : "note: ") << n.testo << "\n";
  }
  return os.str();
}

std::string con_fine(const std::string& crlf, const std::string& fine) {
  std::string s;
  for (std::size_t i = 0; i < crlf.size(); ++i) {
    if (crlf[i] == '\r' && i + 1 < crlf.size() && crlf[i + 1] == '\n') {
      s += fine;
      ++i;
    } else {
      s += crlf[i];
    }
  }
  return s;
}

TEST(AvvisiPrecisione, ScenarioIncorporatoSenzaAvvisi) {
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string treno = reader::componi_righe(scenario::tabella_treno());
  for (const char* fine : {"\r\n", "\n", "\r"}) {
    const std::string l = con_fine(linea, fine), t = con_fine(treno, fine);
    auto v = avvisi(l, t);
    EXPECT_TRUE(v.empty()) << descrivi(v, l, t);
  }
}

TEST(AvvisiPrecisione, PercorsiSinteticiSenzaAvvisi) {
  for (auto [lunghezza, passo] : {std::pair{20000, 1}, std::pair{200000, 1}, std::pair{1000000, 7}}) {
    const banco::scenario_sintetico sc = banco::genera(lunghezza, passo);
    prova::compilato c = prova::compila(sc.linea, sc.treno);
    ASSERT_EQ(c.s.codice_errore, 0) << lunghezza;
    std::vector<model::diagnostica> v;
    build::aggiungi_avvisi(sc.linea, sc.treno, c.s, v);
    EXPECT_TRUE(v.empty()) << lunghezza << "\n" << descrivi(v, sc.linea, sc.treno);
  }
}

}  // namespace
