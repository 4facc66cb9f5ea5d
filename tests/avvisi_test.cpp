// The warnings pass: what the build reads differently from what the author
// wrote. Each fixture shows the silent reading and the warning at its line.
#include "checks/avvisi.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>
#include <sstream>

#include "checks/controllo.hpp"
#include "model/codepage.hpp"
#include "model/codici.hpp"
#include "model/file_binari.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "scenario_sintetico.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<model::diagnostica> avvisi(const std::string& linea, const std::string& treno,
                                       std::int32_t piano = 1) {
  prova::compilato c = prova::compila(linea, treno, piano);
  std::vector<model::diagnostica> v;
  checks::aggiungi_avvisi(linea, treno, c.s, v);
  return v;
}

// "treno:12:5 W4 message" for each warning, to read in a failure.
std::string descrivi(const std::vector<model::diagnostica>& v, const std::string& linea,
                     const std::string& treno) {
  std::ostringstream os;
  for (const auto& d : v) {
    const std::string& t = d.testo == model::testo_sorgente::linea ? linea : treno;
    auto lc = checks::posizione_in(t, d.item.inizio);
    os << (d.testo == model::testo_sorgente::linea ? "linea" : "treno") << ":" << lc.riga << ":"
       << lc.colonna << " " << model::chiave(d.codice) << " " << d.messaggio << "\n";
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
      {"treno_segnale_storpiato.txt",
       {"W1 8:1"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(31)->elemento, 0); /* no signal at 1500 m */
       }},
      {"linea_pendenza_storpiata.txt",
       {"W1 8:1"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(100)->pendenza, 100); /* the gradient 5 never comes */
       }},
      {"linea_intestazione_rotta.txt",
       {"W1 4:1"},
       [](C c) {
         EXPECT_EQ(c.piano.x(1300), 0.0); /* the curve at 1000 m is not bent */
       }},
      {"linea_progressiva_maiuscola.txt",
       {"W2 3:1"},
       [](C c) {
         for (int slot : {model::voce_progressiva_tre, model::voce_progressiva_due,
                          model::voce_progressiva_uno})
           EXPECT_EQ(c.s.tabella[slot].valore2, 0);
       }},
      {"treno_due_parole.txt",
       {"W3 4:1", "W8 4:1"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->aderenza, 0); }},
      {"treno_lettere.txt",
       {"W4 4:19", "W8 4:19"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"linea_decimale.txt",
       {"W4 8:12"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(10)->pendenza, 105); /* the gradient holds from 0 m */
       }},
      {"treno_vuoto.txt",
       {"W4 4:18", "W8 4:1"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"treno_tab.txt",
       {"W4 4:10", "W8 4:13"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 0); }},
      {"linea_spazio_dentro.txt",
       {"W4 8:12"},
       [](C c) { EXPECT_EQ(c.s.celle.at(10)->pendenza, 100 + 0); }},
      {"treno_stazione_corta.txt",
       {"W5 6:64"},
       [](C c) {
         EXPECT_EQ(c.s.tabella[1].testo, "stazione");  // the next row's keyword became the name
         EXPECT_EQ(c.s.tabella[2].testo, "");          // and the second station vanished
       }},
      {"treno_stazione_nome_diviso.txt",
       {"W5 7:68"},
       [](C c) { EXPECT_EQ(c.s.tabella[2].testo, "CORSA"); }},
      {"treno_riga_lunga.txt", {"W5 4:24"}, [](C c) { EXPECT_EQ(c.s.celle.at(10)->velocita, 12); }},
      {"treno_riga_dentro_linea.txt",
       {"W5 8:47"},
       [](C c) {
         EXPECT_EQ(c.fermo, 1250); /* a signal read from the next line lands at 0 m */
       }},
      {"treno_generale_storpiato.txt",
       {"W6 2:1"},
       [](C c) {
         EXPECT_EQ(c.s.codice_errore, 0);
         EXPECT_EQ(c.s.tabella[1].testo, "");  // no station compiled
       }},
      {"treno_velocita_fuori_ordine.txt",
       {"W7 6:13"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(50)->velocita,
                   12);  // 60 km/h up to 3000 m: the 80 from 2000 m is lost
         EXPECT_EQ(c.s.celle.at(70)->velocita, 16);  // and 80 km/h after it: the 100 is lost
       }},
      {"linea_curve_fuori_ordine.txt", {"W7 6:11"}, [](C) {}},
      {"treno_prima_velocita_oltre_zero.txt",
       {"W8 4:13"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(39)->velocita, 0);
         EXPECT_EQ(c.s.celle.at(40)->velocita, 12);
       }},
      {"linea_utf8.txt",
       {"W9 4:34"},
       [](C c) {
         EXPECT_EQ(c.s.tabella[80].testo,
                   "(Fr\xC3\xA8jus)"); /* two characters where one was meant */
       }},
      {"treno_byte_non_assegnato.txt",
       {"W9 7:73"},
       [](C c) { EXPECT_EQ(c.s.tabella[2].testo, "FI\x81NE"); }},
      {"linea_pendenza_fuori_byte.txt",
       {"W10 8:20"},
       [](C c) { EXPECT_EQ(c.s.celle.at(45)->pendenza, 44); }},
      {"treno_oltre_la_fine.txt",
       {"W11 7:13"},
       [](C c) {
         EXPECT_EQ(c.s.codice_errore, 0);
         EXPECT_EQ(c.s.tabella[2].valore2,
                   5600);  // the terminus's area ends 600 m past the 5000 m route
       }},
      {"treno_ora_fuori.txt",
       {"W12 7:64"},
       [](C c) { EXPECT_EQ(c.s.tabella[2].orario, 9 * 3600 + 15 * 60); }},
      {"treno_fermate_fuori_ordine.txt",
       {"W13 7:62"},
       [](C c) { EXPECT_LT(c.s.tabella[2].orario, c.s.tabella[1].orario); }},
      {"treno_segnale_cifra.txt",
       {"W14 8:23"},
       [](C c) { EXPECT_EQ(c.s.celle.at(31)->dato1, 120); }},
      {"treno_punto_e_virgola.txt",
       {"W16 8:1"},
       [](C c) {
         EXPECT_EQ(c.s.codice_errore, 25);  // the signal row reads on to the end of the text
         EXPECT_EQ(c.s.celle.at(31)->elemento, 0);
       }},
      {"linea_virgola_decimale.txt",
       {"W5 8:20"},
       [](C c) { EXPECT_EQ(c.s.celle.at(45)->pendenza, 104); }},
      {"treno_punto_migliaia.txt",
       {"W4 5:13"},
       [](C c) {
         EXPECT_EQ(c.s.celle.at(10)->velocita, 16); /* 80 km/h from 0 m, not from 2500 m */
       }},
      {"linea_cartello_larghezze.txt",
       {"W15 10:31"},
       [](C c) { EXPECT_EQ(c.s.tabella[80].testo, "(Inizio)(salita )"); }},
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
  checks::aggiungi_avvisi(linea, treno, c.s, v);
  std::vector<std::string> visti;
  for (const auto& d : v) {
    EXPECT_EQ(d.grav, model::gravita::avviso);
    EXPECT_EQ(d.testo, di_linea && d.codice != model::w_tratto_a_zero
                           ? model::testo_sorgente::linea
                           : model::testo_sorgente::treno);
    EXPECT_NE(model::voce(d.codice), nullptr) << d.codice;
    auto lc = checks::posizione_in(d.testo == model::testo_sorgente::linea ? linea : treno,
                                   d.item.inizio);
    visti.push_back(std::string(model::chiave(d.codice)) + " " + std::to_string(lc.riga) + ":" +
                    std::to_string(lc.colonna));
  }
  EXPECT_EQ(visti, k.attesi) << descrivi(v, linea, treno);
}

INSTANTIATE_TEST_SUITE_P(Avvisi, AvvisiFixture, testing::ValuesIn(casi()));

// The codes of the warnings for one row added to a small clean scenario (a
// 5000 m route, speed limit and adhesion from 0 m), in the line description
// or in the train run.
std::vector<std::string> codici_per_riga(bool di_linea, const std::vector<std::string>& righe) {
  std::vector<std::string> treno = {"velocita,   0,    60", "aderenza,   0,    100"};
  if (!di_linea) treno.insert(treno.end(), righe.begin(), righe.end());
  const std::string l = prova::linea_minima(5000, di_linea ? righe : std::vector<std::string>{});
  const std::string t = prova::treno_minimo(treno);
  std::vector<std::string> v;
  for (const auto& d : avvisi(l, t)) v.push_back(std::string(model::chiave(d.codice)));
  return v;
}

struct caso_riga {
  bool di_linea;
  std::vector<std::string> righe;
  std::vector<std::string> attesi;
};

// Every row kind that places something, between the route's end (5000 m)
// and the last cell (12049 m): told, and nothing told at the end itself, in
// the run-out of curves and mountain sections, or beyond the last cell
// (code 15 says it).
TEST(AvvisiOltreLaFine, OgniGenereDiRiga) {
  const std::vector<std::string> w11 = {"W11"}, niente = {};
  const caso_riga casi[] = {
      {true, {"pendenza,  5500,   3"}, w11},
      {true, {"pendenza,  5000,   3"}, niente},
      {true, {"curvad4,  4800,  400"}, w11},
      {true, {"curvad4,  5200,  300"}, niente},
      {true, {"montagna,  4800,  5200,  11"}, w11},
      {true, {"montagna,  5500,  5800,  11"}, niente},
      {true, {"indicatori_vmax,  5100,  30,  30,  30,  0,  ,  ,  ,  0"}, w11},
      {true, {"cartello_indicatore,  5050,   (A)(B)"}, w11},
      {true, {"pendenza,  12000,   3"}, niente},
      {false, {"velocita,  5500,   60"}, w11},
      {false, {"aderenza,  5500,   100"}, w11},
      {false, {"segnale,  5500,   1, 5, 6,  0, 1,    0,  0,0,0, 0"}, w11},
      {false, {"rallentamento,  4500,  50,  800, 1,  1,  0"}, w11},
      {false, {"rallentamento,  4200,  50,  800, 1,  1,  0"}, niente},
      {false, {"abbattimento,  5100,   270"}, w11},
      {false,
       {"stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, A",
        "stazione,   4900, 22,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, B"},
       w11},
      {false,
       {"stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, A",
        "stazione,   4800, 22,  400,  0, 0, 1,  0,0,0,  0,0,0,   60,  8,10, 0, B"},
       w11},
      {false,
       {"stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, A",
        "stazione,   4800, 22,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, B"},
       niente},
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
}

// The timetable: minutes and seconds from 0 to 59, stops in time order with
// the stations passed left out, and a run past midnight.
TEST(AvvisiOrari, MinutiFermateEMezzanotte) {
  auto stazione = [](int p, int tipo, int fermo, int h, int m, int s) {
    return "stazione,   " + std::to_string(p) + ", " + std::to_string(tipo) +
           ",  400,  0, 0, 0,  0,0,0,  0,0,0,  " + std::to_string(fermo) + ",  " +
           std::to_string(h) + "," + std::to_string(m) + ", " + std::to_string(s) + ", S" +
           std::to_string(p);
  };
  const std::vector<std::string> niente = {}, w12 = {"W12"}, w13 = {"W13"};
  const caso_riga casi[] = {
      {false,
       {stazione(0, 8, 1, 8, 0, 0), stazione(2000, 12, 60, 8, 10, 0),
        stazione(4000, 22, 60, 8, 20, 30)},
       niente},
      {false, {stazione(0, 8, 1, 8, 0, 0), stazione(2000, 12, 60, 8, 60, 0)}, w12},
      {false, {stazione(0, 8, 1, 8, 0, 0), stazione(2000, 12, 60, 8, 10, 90)}, w12},
      {false, {"orologio,  7, 75, 0"}, w12},
      {false, {"orologio,  7 59 30"}, niente},
      // The stop at 7:10 after 8:00; the station passed at 0:00:00 between is left out.
      {false,
       {stazione(0, 8, 1, 8, 0, 0), stazione(2000, 26, 0, 0, 0, 0),
        stazione(4000, 22, 60, 7, 10, 0)},
       w13},
      {false,
       {stazione(0, 8, 1, 8, 0, 0), stazione(2000, 26, 0, 0, 0, 0),
        stazione(4000, 22, 60, 8, 10, 0)},
       niente},
      // Past midnight: 23:50, then 0:10 the next day, then 0:20; but 0:05 after 0:10 is told.
      {false,
       {stazione(0, 8, 1, 23, 50, 0), stazione(2000, 12, 60, 0, 10, 0),
        stazione(4000, 22, 60, 0, 20, 0)},
       niente},
      {false,
       {stazione(0, 8, 1, 23, 50, 0), stazione(2000, 12, 60, 0, 10, 0),
        stazione(4000, 22, 60, 0, 5, 0)},
       w13},
      // Hours past 23 are told: a run past midnight goes on from 0:00:00.
      {false, {stazione(0, 8, 1, 23, 50, 0), stazione(2000, 12, 60, 24, 10, 0)}, w12},
      {false,
       {stazione(0, 8, 1, 13, 41, 0), stazione(2000, 12, 60, 31, 52, 0),
        stazione(4000, 22, 60, 13, 58, 0)},
       w12},
      {false, {stazione(0, 8, 1, -1, 0, 0)}, w12},
      {false, {"orologio,  24, 0, 0"}, w12},
      {false, {"orologio,  23, 59, 59"}, niente},
      // Less than 12 hours earlier is a stop out of order, not the next day.
      {false, {stazione(0, 8, 1, 20, 0, 0), stazione(2000, 12, 60, 9, 0, 0)}, w13},
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
}

// Stop value and time: a stop has both, a station passed neither.
TEST(AvvisiOrari, FermataEOrarioConcordi) {
  auto stazione = [](int p, int fermo, int h, int m) {
    return "stazione,   " + std::to_string(p) + ", 12,  400,  0, 0, 0,  0,0,0,  0,0,0,  " +
           std::to_string(fermo) + ",  " + std::to_string(h) + "," + std::to_string(m) + ", 0, S" +
           std::to_string(p);
  };
  const std::vector<std::string> niente = {}, w19 = {"W19"};
  const caso_riga casi[] = {
      {false,
       {stazione(1000, 1, 8, 0), stazione(3000, 0, 0, 0), stazione(4000, 60, 8, 10)},
       niente},
      {false, {stazione(1000, 1, 8, 0), stazione(3000, 60, 0, 0)}, w19},
      {false, {stazione(1000, 1, 8, 0), stazione(3000, 0, 8, 5)}, w19},
      {false, {stazione(1000, 0, 8, 0)}, w19},
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
}

// A slowdown whose end falls in its start cell or before it leaves a start
// with no end; one ending in the next cell is a slowdown.
TEST(AvvisiRallentamenti, FineDopoLInizio) {
  auto rallentamento = [](int x, int v, int l) {
    return "rallentamento,  " + std::to_string(x) + ",  " + std::to_string(v) + ",  " +
           std::to_string(l) + ", 1,  1,  0";
  };
  const std::vector<std::string> niente = {}, w18 = {"W18"};
  const caso_riga casi[] = {
      {false, {rallentamento(3000, 50, 800)}, niente},
      {false, {rallentamento(3000, 50, 0)}, w18},
      {false, {rallentamento(3000, 130, 0)}, w18},
      {false, {rallentamento(3000, 50, 20)}, w18},  // (3000 + 20) / 50 rounds to the start cell
      {false, {rallentamento(3000, 50, 30)}, niente},
      {false, {rallentamento(3000, 50, -400)}, w18},
      {false, {rallentamento(1000, 50, 0)}, w18},  // no warning cell this near the origin
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
  // The message names where the pass stops looking for the end: a later slowdown's end.
  const std::string l = prova::linea_minima(5000);
  const std::string t =
      prova::treno_minimo({"velocita,   0,    60", "aderenza,   0,    100",
                           rallentamento(2000, 50, 0), rallentamento(3500, 50, 500)});
  const auto v = avvisi(l, t);
  ASSERT_EQ(v.size(), 1u) << descrivi(v, l, t);
  EXPECT_NE(v[0].messaggio.find("length 0"), std::string::npos) << v[0].messaggio;
  ASSERT_FALSE(v[0].note.empty());
  const std::string nota((*v[0].note.begin()).testo);
  EXPECT_NE(nota.find("cell 81, a later slowdown's end"), std::string::npos) << nota;
}

// The timetable that cannot be kept, against scenarios generated with their
// least running time known: speed limits (multiples of 5 km/h, as the cells
// keep them) whose cell times are whole tenths of a second, two stops. A schedule at the least time
// is never told; one second less always is.
TEST(AvvisiPercorrenza, MaiSottoIlMinimoSempreSotto) {
  std::mt19937 caso(4047);
  const int velocita[] = {45,  60,  75,  90,
                          100, 120, 150, 180};  // 180 / v: 4, 3, 2.4, 2, 1.8, 1.5, 1.2, 1 s a cell
  const std::string l = prova::linea_minima(20000);
  for (int prova_n = 0; prova_n < 80; ++prova_n) {
    // Speed rows from 0 m at increasing multiples of 50; a speed in force per cell.
    std::vector<std::string> righe = {"aderenza,   0,    100"};
    std::vector<int> limite(20000 / 50 + 1);
    int p = 0;
    while (p < 20000) {
      const int v = velocita[caso() % 8];
      righe.push_back("velocita,  " + std::to_string(p) + ",  " + std::to_string(v));
      const int fino = p + 50 * static_cast<int>(1 + caso() % 60);
      for (int c = p / 50; c < fino / 50 && c < static_cast<int>(limite.size()); ++c) limite[c] = v;
      p = fino;
    }
    // Two stations of type 12 and 400 m: the area ends 200 m past the
    // position, the stop cell is the one before that end.
    const int a = 50 * static_cast<int>(20 + caso() % 40),
              b = a + 50 * static_cast<int>(20 + caso() % 200);
    const int ca = (a + 200) / 50 - 1, cb = (b + 200) / 50 - 1;
    int decimi = 0;  // the least running time, in tenths of a second
    for (int c = ca + 1; c < cb; ++c) decimi += 1800 / limite[c];
    const int minimo = (decimi + 9) / 10;  // in whole seconds, rounded up
    for (const int previsto : {minimo, minimo - 1}) {
      const int t = 8 * 3600 + previsto;
      std::vector<std::string> r = righe;
      r.push_back("stazione,   " + std::to_string(a) +
                  ", 12,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8, 0, 0, A");
      r.push_back("stazione,   " + std::to_string(b) +
                  ", 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  " + std::to_string(t / 3600) +
                  ", " + std::to_string(t / 60 % 60) + ", " + std::to_string(t % 60) + ", B");
      const std::string treno = prova::treno_minimo(r);
      const auto v = avvisi(l, treno);
      const std::vector<std::string> attesi =
          previsto < minimo ? std::vector<std::string>{"W20"} : std::vector<std::string>{};
      std::vector<std::string> visti;
      for (const auto& d : v) visti.push_back(std::string(model::chiave(d.codice)));
      ASSERT_EQ(visti, attesi) << "stops at " << a << " and " << b << ", " << previsto
                               << " s against " << decimi << " tenths\n"
                               << descrivi(v, l, treno);
    }
  }
}

// Slowdowns, stretches with no speed limit, midnight and stops out of order.
TEST(AvvisiPercorrenza, RallentamentiMezzanotteEOrdine) {
  auto stazione = [](int p, int fermo, int h, int m, int s) {
    return "stazione,   " + std::to_string(p) + ", 12,  400,  0, 0, 0,  0,0,0,  0,0,0,  " +
           std::to_string(fermo) + ",  " + std::to_string(h) + "," + std::to_string(m) + ", " +
           std::to_string(s) + ", S" + std::to_string(p);
  };
  const std::vector<std::string> niente = {}, w20 = {"W20"}, w13 = {"W13"};
  // At 60 km/h everywhere the 3000 m from the stop cell of 1000 m (cell 23)
  // to that of 4000 m (cell 83) are 59 cells of 3 s: 177 s.
  const caso_riga casi[] = {
      {false, {stazione(1000, 1, 8, 0, 0), stazione(4000, 60, 8, 2, 57)}, niente},
      {false, {stazione(1000, 1, 8, 0, 0), stazione(4000, 60, 8, 2, 56)}, w20},
      // A slowdown at 36 km/h from 2000 m, 500 m: cells 42 to 50 strictly
      // inside at 5 s instead of 3, 9 cells: 18 s more, 195 s.
      {false,
       {"rallentamento,  2000,  36,  500, 1,  0,  0", stazione(1000, 1, 8, 0, 0),
        stazione(4000, 60, 8, 3, 15)},
       niente},
      {false,
       {"rallentamento,  2000,  36,  500, 1,  0,  0", stazione(1000, 1, 8, 0, 0),
        stazione(4000, 60, 8, 3, 14)},
       w20},
      // A slowdown faster than the limit changes nothing.
      {false,
       {"rallentamento,  2000,  90,  500, 1,  0,  0", stazione(1000, 1, 8, 0, 0),
        stazione(4000, 60, 8, 2, 57)},
       niente},
      // Past midnight.
      {false, {stazione(1000, 1, 23, 59, 0), stazione(4000, 60, 0, 1, 57)}, niente},
      {false, {stazione(1000, 1, 23, 59, 0), stazione(4000, 60, 0, 1, 56)}, w20},
      // A station passed between counts for nothing; a stop out of order is W13's alone.
      {false,
       {stazione(1000, 1, 8, 0, 0), stazione(2500, 0, 0, 0, 0), stazione(4000, 60, 8, 2, 57)},
       niente},
      {false, {stazione(1000, 1, 8, 0, 0), stazione(4000, 60, 7, 59, 0)}, w13},
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
  // A stretch with speed limit 0 counts nothing (W8 tells it), so a time
  // that only seems short there is not told.
  const std::string l = prova::linea_minima(5000);
  const std::string t = prova::treno_minimo(
      {"velocita,   0,    60", "velocita,  2000,    0", "velocita,  3000,    60",
       "aderenza,   0,    100", stazione(1000, 1, 8, 0, 0), stazione(4000, 60, 8, 1, 57)});
  std::vector<std::string> visti;
  for (const auto& d : avvisi(l, t)) visti.push_back(std::string(model::chiave(d.codice)));
  EXPECT_EQ(visti, (std::vector<std::string>{"W8"}));
}

// The ranges the guide gives: told outside, quiet at their ends.
TEST(AvvisiIntervalli, DentroEFuori) {
  const std::vector<std::string> niente = {}, w14 = {"W14"}, w15 = {"W15"};
  auto segnale = [](const std::string& numeri) { return "segnale,   1500,   " + numeri; };
  auto stazione = [](const std::string& numeri) {
    return std::vector<std::string>{
        "stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, A",
        "stazione,   3000, " + numeri + ",   60,  8,10, 0, B"};
  };
  const caso_riga casi[] = {
      {false, {segnale("2, 9, 9, 9,  9, 3,  9,9,9, 0")}, niente},
      {false, {segnale("1, 5, 6, 10, 1, 0,  0,0,0, 0")}, w14},
      {false, {segnale("1, 5, 6,  0, 1, 0,  0,-1,0, 0")}, w14},
      {false, {segnale("1, 5, 6,  0, 10, 0,  0,0,0, 0")}, w14},
      {false, {segnale("3, 5, 6,  0, 1, 1,  0,0,0, 0")}, w14},
      {false, {segnale("1, 12, 6,  0, 1, 0,  0,0,13, 0")}, w14},  // one warning for the row
      {true, {"indicatori_vmax,  800,  140,  155,  155,  9,  140,  155,  155,  9"}, niente},
      {true, {"indicatori_vmax,  800,  30,  30,  30,  10,  ,  ,  ,  0"}, w14},
      {true, {"indicatori_vmax,  800,  30,  30,  30,  0,  32,  ,  ,  0"}, w14},
      {true, {"indicatori_vmax,  800,  -30,  30,  30,  0,  ,  ,  ,  0"}, w14},
      {false, stazione("12,  400,  7, 1, 1,  7,7,7,  7,7,7"), niente},
      {false, stazione("13,  400,  0, 0, 0,  0,0,0,  0,0,0"), w14},
      {false, stazione("12,  400,  8, 0, 0,  0,0,0,  0,0,0"), w14},
      {false, stazione("12,  400,  0, 2, 0,  0,0,0,  0,0,0"), w14},
      {false, stazione("12,  400,  0, 0, 0,  0,0,0,  0,0,-1"), w14},
      {true, {"montagna,  1000,  2000,  13"}, niente},
      {true, {"montagna,  1000,  2000,  4"}, w14},
      {true, {"cartello_indicatore,  1000,   (A  )(BB )(CCC)"}, niente},
      {true, {"cartello_indicatore,  1000,   (Fr\xE8jus)(13657m)"}, niente},
      {true, {"cartello_indicatore,  1000,   (A)(BB)"}, w15},
      {true, {"cartello_indicatore,  1000,   Inizio salita"}, w15},
      {true, {"cartello_indicatore,  1000,   (Inizio)salita"}, w15},
  };
  for (const caso_riga& c : casi)
    EXPECT_EQ(codici_per_riga(c.di_linea, c.righe), c.attesi) << c.righe.back();
}

// A row is read as written only where each number is "-"? digits: then its
// value is what the range warnings judge (W14 for the digit s1 outside 0 to
// 9); any other writing is told as not a number (W4), whatever it reads as.
// Zeros and leading zeros are written as digits too.
TEST(AvvisiIntervalli, NumeroScrittoComeCifre) {
  const std::vector<std::string> niente = {}, w4 = {"W4"}, w14 = {"W14"};
  const std::pair<const char*, std::vector<std::string>> casi[] = {
      {"7", niente},   {"0", niente},   {"-0", niente}, {"00", niente},
      {"007", niente}, {"-00", niente}, {"10", w14},    {"010", w14},
      {"-1", w14},     {"-01", w14},    {"+7", w4},     {"7a", w4},
      {"-", w4},       {"1.0", w4},     {"0x7", w4},    {"--1", w4},
  };
  for (const auto& [s1, attesi] : casi) {
    const std::string riga =
        std::string("segnale,   1500,   1, ") + s1 + ", 6,  0, 1, 0,  0,0,0, 0";
    EXPECT_EQ(codici_per_riga(false, {riga}), attesi) << s1;
  }
}

// Separators and numbers: the message names the separator, says that values
// are whole numbers and proposes the number meant; a value too large for
// its field names the field's range.
TEST(AvvisiNumeri, DiconoCosaScrivere) {
  struct {
    bool di_linea;
    std::string riga;
    std::string codice, detto;
  } casi[] = {
      {false, "segnale;1500;1;5;6;0;1;0;0;0;0;0", "W16", "separated by semicolons (';')"},
      {false, "segnale;1500;1;5;6;0;1;0;0;0;0;0", "W16",
       "help: separate the items with commas: 'segnale, 1500, 1, 5, 6"},
      {false, "segnale\t1500\t1\t5\t6\t0\t1\t0\t0\t0\t0\t0", "W16", "separated by tabs"},
      {true, "pendenza,  2000,   3,5", "W5", "decimal comma in '3,5': values are whole numbers"},
      {true, "pendenza,  2000,   3,5", "W5", "help: write the whole number: 4 (3.5 rounded)"},
      {true, "pendenza,  2000,   -2,5", "W5", "help: write the whole number: -3 (-2.5 rounded)"},
      {true, "pendenza,  2000,   12.5", "W4",
       "values are whole numbers: did you mean 13 (12.5 rounded)?"},
      {false, "velocita,   9.500,    80", "W4",
       "written without a thousands point: did you mean 9500?"},
      {false, "velocita,   1.000.000,    80", "W4", "did you mean 1000000?"},
      // Why a number is not read, and what was meant, for each way of writing it.
      {false, "velocita,   100,   +80", "W4",
       "row has a plus sign: the build reads it as 0\nhelp: the build read 0; did you mean 80?"},
      {false, "velocita,   100,   8O", "W4",
       "row holds letters: the build reads it as 0\nhelp: the build read 0; did you mean 80?"},
      {false, "velocita,   100,   1.2.3", "W4",
       "row has a decimal point: the build reads it as 0\nhelp: the build read 0; did you mean 1?"},
      {false, "velocita,   100,   .", "W4",
       "row is not a whole number: the build reads it as 0\nhelp: the build read 0; write a whole "
       "number"},
      {false, "velocita,   100,   -9.500", "W4",
       "row has a thousands point: the build reads it as 0\nhelp: the build read 0; values are "
       "whole numbers, written without a thousands point: did you mean -9500?"},
      {false, "velocita,   100,   9.50", "W4",
       "row has a decimal point: the build reads it as 0\nhelp: the build read 0; values are whole "
       "numbers: did you mean 10 (9.50 rounded)?"},
      {false, "velocita,   100,   8\t0", "W4",
       "row holds a tab: the build reads it as 0\nhelp: the build read 0; only blanks and commas "
       "separate items: replace the tab"},
      {false, "velocita,   100,", "W4",
       "row is empty: the build reads it as 0\nhelp: the build read 0; write the number (0, if "
       "that is what is meant)"},
      // A decimal number below 50 (less than one cell) in a field of metres is
      // taken for kilometres; a larger one is rounded.
      {false, "rallentamento,  3000,  50,  0.8, 1,  1,  0", "W4",
       "did you mean 800 (0.8 km in metres)?"},
      {false, "rallentamento,  3000,  50,  0.8125, 1,  1,  0", "W4",
       "did you mean 813 (0.8125 km in metres)?"},
      {false, "abbattimento,   4.55,   270", "W4", "did you mean 4550 (4.55 km in metres)?"},
      {false, "velocita,     900.4,    60", "W4", "did you mean 900 (900.4 rounded)?"},
      {false, "abbattimento,   1000.5,   270", "W4", "did you mean 1001 (1000.5 rounded)?"},
      {false, "sabbia,    100000", "25",
       "does not fit its field, the sand value (-32768 to 32767)"},
      {false, "stazione,   100, 312,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, A", "25",
       "does not fit its field, the type (0 to 255)"},
  };
  for (const auto& k : casi) {
    SCOPED_TRACE(k.riga);
    checks::testi_autore t;
    const std::string l = prova::linea_minima(
        20000, k.di_linea ? std::vector<std::string>{k.riga} : std::vector<std::string>{});
    const std::string r = prova::treno_minimo(
        k.di_linea ? std::vector<std::string>{"velocita, 0, 60", "aderenza, 0, 100"}
                   : std::vector<std::string>{"velocita, 0, 60", "aderenza, 0, 100", k.riga});
    t.linea = {true, true, l, false};
    t.treno = {true, true, r, false};
    const checks::esito_controllo e = checks::controlla(t);
    ASSERT_FALSE(e.diagnostiche.empty());
    const model::diagnostica& d = e.diagnostiche[0];
    EXPECT_EQ(model::chiave(d.codice), k.codice);
    std::string testo = d.messaggio;
    for (const auto& n : d.note)
      testo.append("\n").append(n.aiuto ? "help: " : "note: ").append(n.testo);
    EXPECT_NE(testo.find(k.detto), std::string::npos) << testo;
  }
}

// A row told for its separators is told once: read past its first item as
// written, it is judged no further (its position, here before the row
// before it, is the one the separators gave).
TEST(AvvisiNumeri, SeparatoriDettiUnaVolta) {
  for (const char* riga : {"velocita;0, 500, 60", "velocita\t0, 500, 60"}) {
    EXPECT_EQ(codici_per_riga(false, {"velocita, 1000, 60", riga}), std::vector<std::string>{"W16"})
        << riga;
  }
}

// The bytes the code page does not take are found wherever they stand: the
// ASCII bytes before them are passed over by blocks, and the first one told
// must be the first in the text, at any place within a block and at the
// text's very end, both for a byte without a character and for UTF-8.
TEST(AvvisiCodifica, IlPrimoByteInOgniPosto) {
  const std::string linea = prova::leggi_file(dati + "/piccola_linea.txt");
  const std::string treno = prova::leggi_file(dati + "/piccola_corsa.txt");
  for (const std::string fuori : {"\x81", "\xC3\xA8"}) {
    for (std::size_t prima = 0; prima <= 140; prima += (prima < 72 ? 1 : 17)) {
      for (const std::size_t dopo : {0, 1, 63, 64}) {
        // A second one further on is counted, not told.
        const std::string t =
            linea + std::string(prima, ' ') + fuori + std::string(dopo, 'x') + "\n\x81";
        const std::vector<model::diagnostica> v = avvisi(t, treno);
        const auto d = std::find_if(v.begin(), v.end(), [](const model::diagnostica& x) {
          return x.codice == model::w_codifica;
        });
        ASSERT_NE(d, v.end()) << prima << " " << dopo;
        EXPECT_EQ(d->item.inizio, linea.size() + prima) << prima << " " << dopo;
        EXPECT_EQ(d->item.fine, linea.size() + prima + fuori.size()) << prima << " " << dopo;
      }
    }
  }
}

// Diagnostics put in order in place: equal keys keep their order, whatever
// cycles the order makes of their places.
TEST(AvvisiOrdine, InPostoEStabile) {
  const std::vector<std::vector<std::size_t>> casi = {
      {},
      {7},
      {1, 2, 3},
      {3, 2, 1},
      {2, 3, 4, 5, 1},
      {2, 1, 2, 1, 0, 2, 0},
      {5, 5, 1, 5, 1, 0, 9, 0, 5, 3},
      // Runs in order, as the passes tell them, equal keys across runs.
      {1, 3, 3, 7, 2, 3, 6, 0, 3, 8, 3, 3, 9, 1, 3},
  };
  for (const auto& chiavi : casi) {
    // A message long enough to live on the heap, so that every move shows.
    auto nome = [](std::size_t i) {
      return "diagnostic number " + std::to_string(i) + " of the fixture";
    };
    std::vector<model::diagnostica> v(chiavi.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      v[i].riga.inizio = chiavi[i];
      v[i].messaggio = nome(i);
    }
    std::vector<std::size_t> posti(chiavi.size());
    std::iota(posti.begin(), posti.end(), std::size_t{0});
    std::stable_sort(posti.begin(), posti.end(),
                     [&](std::size_t a, std::size_t b) { return chiavi[a] < chiavi[b]; });
    checks::ordina_per(v, [](const model::diagnostica& d) { return d.riga.inizio; });
    std::vector<std::string> visti, attesi;
    for (const auto& d : v) visti.push_back(d.messaggio);
    for (std::size_t i : posti) attesi.push_back(nome(i));
    EXPECT_EQ(visti, attesi);
  }
}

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
      {reader::componi_righe(scenario::tabella_linea()),
       reader::componi_righe(scenario::tabella_treno())}};
  for (const auto& e : fs::directory_iterator(dati + "/avvisi")) {
    const std::string t = prova::leggi_file(e.path());
    if (e.path().filename().string().rfind("linea", 0) == 0)
      coppie.emplace_back(t, prova::leggi_file(dati + "/piccola_corsa.txt"));
    else
      coppie.emplace_back(prova::leggi_file(dati + "/piccola_linea.txt"), t);
  }
  for (const auto& [linea, treno] : coppie) {
    const prova::compilato senza = prova::compila(linea, treno);
    checks::testi_autore ta;
    ta.linea = {true, true, linea, false};
    ta.treno = {true, true, treno, false};
    const checks::esito_controllo con = checks::controlla(ta);
    // Past a row that stops a text the check reads on, so its tables are the
    // build's only where nothing stopped it.
    const model::registro_diagnostiche& reg = con.stato.registro;
    if (reg.fermato || reg.linea_oltre || reg.treno_oltre) continue;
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
  const std::string treno =
      "\xEF\xBB\xBF" +
      model::utf8_a_cp1252(prova::righe({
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
  for (auto [lunghezza, passo] :
       {std::pair{20000, 1}, std::pair{200000, 1}, std::pair{1000000, 7}}) {
    const banco::scenario_sintetico sc = banco::genera(lunghezza, passo);
    prova::compilato c = prova::compila(sc.linea, sc.treno);
    ASSERT_EQ(c.s.codice_errore, 0) << lunghezza;
    std::vector<model::diagnostica> v;
    checks::aggiungi_avvisi(sc.linea, sc.treno, c.s, v);
    EXPECT_TRUE(v.empty()) << lunghezza << "\n" << descrivi(v, sc.linea, sc.treno);
  }
}

}  // namespace
