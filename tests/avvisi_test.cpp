// The warnings pass: what the build reads differently from what the author
// wrote. Each fixture shows the silent reading and the warning at its line.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "build/avvisi.hpp"
#include "build/controllo.hpp"
#include "model/codici.hpp"
#include "model/file_binari.hpp"
#include "model/codepage.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "scenario_sintetico.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<model::diagnostica> avvisi(const std::string& linea, const std::string& treno, std::int32_t piano = 1) {
  prova::compilato c = prova::compila(linea, treno, piano);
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

// One author's mistake per fixture: the build compiles it without a word, and
// the warnings pass names it at its line and column. The other text is the
// small clean one.
struct caso {
  const char* file;
  std::vector<std::string> attesi;  // "W4 4:19", in order
  // What the build silently made of the mistake.
  void (*lettura)(const prova::compilato& c);
};

void PrintTo(const caso& c, std::ostream* os) { *os << c.file; }

const std::string dati = SB_TESTDATA;

std::vector<caso> casi() {
  using C = const prova::compilato&;
  return {
      {"treno_segnale_storpiato.txt", {"W1 8:1"},
       [](C c) { EXPECT_EQ(c.s.celle.at(31)->elemento, 0);  /* no signal at 1500 m */ }},
      {"linea_pendenza_storpiata.txt", {"W1 8:1"},
       [](C c) { EXPECT_EQ(c.s.celle.at(100)->pendenza, 100);  /* the gradient 5 never comes */ }},
      {"linea_intestazione_rotta.txt", {"W1 4:1"},
       [](C c) { EXPECT_EQ(c.piano.x(1300), 0.0);  /* the curve at 1000 m is not bent */ }},
      {"linea_progressiva_maiuscola.txt", {"W2 3:1"},
       [](C c) {
         for (int slot : {model::voce_progressiva_tre, model::voce_progressiva_due, model::voce_progressiva_uno})
           EXPECT_EQ(c.s.tabella[slot].valore2, 0);
       }},
      {"treno_due_parole.txt", {"W3 4:1", "W8 4:1"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->aderenza, 0); }},
      {"treno_lettere.txt", {"W4 4:19", "W8 4:19"}, [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"linea_decimale.txt", {"W4 8:12"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->pendenza, 105);  /* the gradient holds from 0 m */ }},
      {"treno_vuoto.txt", {"W4 4:18", "W8 4:1"}, [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"treno_tab.txt", {"W4 4:10", "W8 4:13"}, [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"linea_spazio_dentro.txt", {"W4 8:12"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->pendenza, 100 + 0); }},
      {"treno_stazione_corta.txt", {"W5 6:64"},
       [](C c) {
         EXPECT_EQ(c.s.tabella[1].testo, "stazione");  // the next row's keyword became the name
         EXPECT_EQ(c.s.tabella[2].testo, "");          // and the second station vanished
       }},
      {"treno_stazione_nome_diviso.txt", {"W5 7:68"}, [](C c) { EXPECT_EQ(c.s.tabella[2].testo, "CORSA"); }},
      {"treno_riga_lunga.txt", {"W5 4:24"}, [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 12); }},
      {"treno_riga_dentro_linea.txt", {"W5 8:47"},
       [](C c) { EXPECT_EQ(c.fermo, 1250);  /* a signal read from the next line lands at 0 m */ }},
      {"treno_generale_storpiato.txt", {"W6 2:1"},
       [](C c) {
         EXPECT_EQ(c.s.codice_errore, 0);
         EXPECT_EQ(c.s.tabella[1].testo, "");  // no station compiled
       }},
      {"treno_velocita_fuori_ordine.txt", {"W7 6:13"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(50)->velocita, 12);  // 60 km/h up to 3000 m: the 80 from 2000 m is lost
         EXPECT_EQ(c.s.celle.at(70)->velocita, 16);  // and 80 km/h after it: the 100 is lost
       }},
      {"linea_curve_fuori_ordine.txt", {"W7 6:11"}, [](C) {}},
      {"treno_prima_velocita_oltre_zero.txt", {"W8 4:13"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(39)->velocita, 0);
         EXPECT_EQ(c.s.celle.at(40)->velocita, 12);
       }},
      {"linea_utf8.txt", {"W9 4:34"},
       [](C c) { EXPECT_EQ(c.s.tabella[80].testo, "(Fr\xC3\xA8jus)");  /* two characters where one was meant */ }},
      {"treno_byte_non_assegnato.txt", {"W9 7:73"}, [](C c) { EXPECT_EQ(c.s.tabella[2].testo, "FI\x81NE"); }},
      {"linea_pendenza_fuori_byte.txt", {"W10 8:20"}, [](C c) { EXPECT_EQ(c.s.celle.at(45)->pendenza, 44); }},
  };
}

class AvvisiFixture : public testing::TestWithParam<caso> {};

TEST_P(AvvisiFixture, LetturaMutaEAvvisoAllaSuaRiga) {
  const caso& k = GetParam();
  const bool di_linea = std::string(k.file).rfind("linea", 0) == 0;
  const std::string testo = prova::leggi_file(dati + "/avvisi/" + k.file);
  const std::string linea = di_linea ? testo : prova::leggi_file(dati + "/piccola_linea.txt");
  const std::string treno = di_linea ? prova::leggi_file(dati + "/piccola_corsa.txt") : testo;
  const prova::compilato c = prova::compila(linea, treno);
  k.lettura(c);
  std::vector<model::diagnostica> v;
  build::aggiungi_avvisi(linea, treno, c.s, v);
  std::vector<std::string> visti;
  for (const auto& d : v) {
    EXPECT_EQ(d.grav, model::gravita::avviso);
    EXPECT_EQ(d.testo, di_linea && d.codice != "W8" ? model::testo_sorgente::linea : model::testo_sorgente::treno);
    EXPECT_NE(model::cerca_codice(d.codice), nullptr) << d.codice;
    auto lc = build::posizione_in(d.testo == model::testo_sorgente::linea ? linea : treno, d.item.inizio);
    visti.push_back(d.codice + " " + std::to_string(lc.riga) + ":" + std::to_string(lc.colonna));
  }
  EXPECT_EQ(visti, k.attesi) << descrivi(v, linea, treno);
}

INSTANTIATE_TEST_SUITE_P(Avvisi, AvvisiFixture, testing::ValuesIn(casi()));

// The three files' bytes for a compiled state.
std::string uscite(const model::stato_build& s) {
  model::scrittore_memoria w;
  model::scrivi_record(s.tabella, w);
  model::scrivi_celle(s.celle, w);
  w.svuota();
  model::piano_in_memoria piano;
  if (s.piano.esiste()) s.piano.riscrivi(piano);
  return w.dati + piano.byte;
}

// The check runs the warnings pass on the state the build left: the package's
// bytes are those of a build without any check.
TEST(AvvisiPrecisione, UsciteIdenticheConESenzaControllo) {
  std::vector<std::pair<std::string, std::string>> coppie = {
      {reader::componi_righe(scenario::tabella_linea()), reader::componi_righe(scenario::tabella_treno())}};
  for (const auto& e : fs::directory_iterator(dati + "/avvisi")) {
    const std::string t = prova::leggi_file(e.path());
    if (e.path().filename().string().rfind("linea", 0) == 0)
      coppie.emplace_back(t, prova::leggi_file(dati + "/piccola_corsa.txt"));
    else
      coppie.emplace_back(prova::leggi_file(dati + "/piccola_linea.txt"), t);
  }
  for (const auto& [linea, treno] : coppie) {
    const prova::compilato senza = prova::compila(linea, treno);
    build::testi_autore ta;
    ta.linea = {true, true, linea, false};
    ta.treno = {true, true, treno, false};
    const build::esito_controllo con = build::controlla(ta);
    EXPECT_EQ(uscite(con.stato), uscite(senza.s));
    EXPECT_EQ(con.fermo, senza.fermo);
  }
}

// What the format allows on purpose gives no warning: free text with commas
// and numbers before "[generale]", headers of any name, blank lines, the
// clock's numbers separated by blanks, empty right-hand speeds of a board,
// blanks at the ends of rows, a trailing comma, a row put aside with a
// leading "-", names with inner blanks and dots, a byte order mark.
TEST(AvvisiPrecisione, QuelCheIlFormatoAmmetteNonDaAvvisi) {
  const std::string linea = prova::righe({
      "Linea di prova, 5 km, 2 gallerie",
      "[generale]",
      "lunghezza percorso,    5000",
      "",
      "progressiva chilometrica uno,    0,    -2000,    0",
      "[curve]",
      "curvad4,  1000,  200",
      "[qualsiasi intestazione]",
      "pendenza,   0,    0   ",
      "pendenza,  2000,   -5,",
      "-pendenza,  2500,   7",
      "[cartelli]",
      "indicatori_vmax,  800,  30,  30,  30,  0,  ,  ,  ,  0",
      "cartello_indicatore,  1600,   (PONTE  )(DORA   )",
      "[fine]",
  });
  const std::string treno = "\xEF\xBB\xBF" + model::utf8_a_cp1252(prova::righe({
      "Corsa di prova, partenza alle 8:00, 2 fermate;",
      ", che si trova a 3 km",
      "[generale]",
      "orologio,    8              0            0 ",
      "",
      "velocita,   0,    60",
      "aderenza,   0,    100",
      "[stazioni]",
      "stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, P.C Frèjus",
      "stazione,   4000, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, S ANTONINO VAIE",
      "--segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0",
      "[fine]",
  }));
  for (const char* fine : {"\r\n", "\n", "\r"}) {
    const std::string l = con_fine(linea, fine), t = con_fine(treno, fine);
    auto v = avvisi(l, t);
    EXPECT_TRUE(v.empty()) << descrivi(v, l, t);
  }
}

TEST(AvvisiPrecisione, ScenarioIncorporatoSenzaAvvisi) {
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string treno = reader::componi_righe(scenario::tabella_treno());
  for (const char* fine : {"\r\n", "\n", "\r"}) {
    const std::string l = con_fine(linea, fine), t = con_fine(treno, fine);
    auto v = avvisi(l, t);
    EXPECT_TRUE(v.empty()) << descrivi(v, l, t);
  }
  // Without a plan the curve rows are not read, on purpose.
  auto v = avvisi(linea, treno, 0);
  EXPECT_TRUE(v.empty()) << descrivi(v, linea, treno);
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
