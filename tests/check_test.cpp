// scenario-tool check: every fault of both texts in one run, each at its
// line; nothing at all on clean scenarios; the faithful build's code and
// position untouched. Golden cases are the folders of tests/data/check: each
// holds linea.txt and corsa.txt, and the expected report of `check` (exit
// status and stderr in check.txt, --json in check.json); SB_UPDATE_GOLDEN=1
// writes them anew. A new case is a new folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "../bench/scenario_sintetico.hpp"
#include "build/build.hpp"
#include "checks/controllo.hpp"
#include "model/codici.hpp"
#include "model/tracciato.hpp"
#include "reader/generi.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"
#include "tool/rendering.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path dati = SB_TESTDATA;

checks::testi_autore testi(const std::string& linea, const std::string& treno) {
  checks::testi_autore t;
  t.nome_linea = "linea.txt";
  t.nome_treno = "corsa.txt";
  t.linea = {true, true, linea, false};
  t.treno = {true, true, treno, false};
  return t;
}

// "corsa.txt:8 error 16" for each diagnostic: what an author looks at first.
std::vector<std::string> riassunto(const checks::esito_controllo& e,
                                   const checks::testi_autore& t) {
  std::vector<std::string> v;
  for (const auto& d : e.diagnostiche) {
    const tool::luogo l = tool::luogo_di(d, t);
    v.push_back(std::string(l.file) + ":" + std::to_string(l.riga) + " " +
                (d.grav == model::gravita::errore ? "error " : "other ") +
                std::string(model::chiave(d.codice)));
  }
  return v;
}

std::vector<std::string> casi_golden() { return prova::sottocartelle(dati / "check"); }

class Controllo : public testing::TestWithParam<std::string> {};

TEST_P(Controllo, RapportoComeAtteso) {
  const fs::path d = dati / "check" / GetParam();
  std::string so, se;
  std::vector<std::string> args = {"check",     "--line",  "linea.txt", "--run",
                                   "corsa.txt", "--color", "never"};
  int u = prova::esegui(SB_TOOL_PATH, args, &so, &se, d.string());
  EXPECT_EQ(so, "");
  prova::confronta_golden(d / "check.txt", "exit " + std::to_string(u) + "\n" + se);
  args.push_back("--json");
  u = prova::esegui(SB_TOOL_PATH, args, &so, &se, d.string());
  EXPECT_EQ(se, "");
  prova::confronta_golden(d / "check.json", so);
}

INSTANTIATE_TEST_SUITE_P(Casi, Controllo, testing::ValuesIn(casi_golden()),
                         [](const auto& i) { return i.param; });

// Faults planted in both texts: every one at its line, in one run.
TEST(Controlla, OgniErroreAllaSuaRiga) {
  struct caso {
    const char* cartella;
    std::vector<std::string> attesi;
  } casi[] = {
      {"quattro_errori",
       {"linea.txt:6 error 103", "linea.txt:10 error 21", "corsa.txt:7 error 16",
        "corsa.txt:8 error 8"}},
      // No speed limit row: the warning of a limit 0 comes with the errors.
      {"validazione_multipla",
       {"corsa.txt:1 other W8", "corsa.txt:3 error 11", "corsa.txt:6 error 12",
        "corsa.txt:6 error 13"}},
      // A row beyond the table stops the line description and, through it,
      // the train run at its first signal: the run is checked all the same.
      {"linea_oltre_e_corsa",
       {"linea.txt:5 error 15", "corsa.txt:4 error 16", "corsa.txt:5 error 9"}},
      // The texts given the wrong way round: one error says so, and nothing else.
      {"testi_scambiati", {"linea.txt:1 error E1"}},
  };
  for (const caso& c : casi) {
    SCOPED_TRACE(c.cartella);
    const fs::path d = dati / "check" / c.cartella;
    const auto t = testi(prova::leggi_file(d / "linea.txt"), prova::leggi_file(d / "corsa.txt"));
    const checks::esito_controllo e = checks::controlla(t);
    EXPECT_EQ(riassunto(e, t), c.attesi);
    EXPECT_EQ(e.errori + e.avvisi, static_cast<int>(c.attesi.size()));
  }
}

// The check is the faithful build up to the first row that stops a text:
// with no such row its code, position and every table are those of
// build::compila on the same texts; with one, the code the build left is
// reported, as one the build itself reaches.
TEST(Controlla, LaBuildFedeleNonCambia) {
  std::vector<std::pair<fs::path, fs::path>> coppie;
  for (const auto& c : casi_golden())
    coppie.push_back({dati / "check" / c / "linea.txt", dati / "check" / c / "corsa.txt"});
  for (const auto& c : prova::sottocartelle(dati / "compile")) {
    const fs::path d = dati / "compile" / c;
    if (fs::exists(d / "linea.txt") && fs::exists(d / "corsa.txt"))
      coppie.push_back({d / "linea.txt", d / "corsa.txt"});
  }
  for (const auto& [l, r] : coppie) {
    SCOPED_TRACE(l.string() + " " + r.string());
    const auto t = testi(prova::leggi_file(l), prova::leggi_file(r));
    const prova::compilato c = prova::compila(t.linea.byte, t.treno.byte);
    // The builder records nothing; its tables are the same.
    model::stato_build muto;
    muto.nome_scenario = t.nome;
    muto.codice_scenario = t.codice;
    muto.registro.attivo = false;
    reader::testi_scenario copia{t.linea, t.treno};
    EXPECT_EQ(build::compila(muto, 1, copia), c.fermo);
    EXPECT_TRUE(muto.registro.voci.empty());
    EXPECT_EQ(muto.codice_errore, c.s.codice_errore);
    EXPECT_EQ(muto.posizione_errore, c.s.posizione_errore);
    EXPECT_TRUE(muto.tabella.voci == c.s.tabella.voci);
    EXPECT_TRUE(muto.celle.celle() == c.s.celle.celle());

    const checks::esito_controllo e = checks::controlla(t);
    const model::registro_diagnostiche& reg = e.stato.registro;
    if (!reg.fermato && !reg.linea_oltre && !reg.treno_oltre) {
      EXPECT_EQ(e.stato.codice_errore, c.s.codice_errore);
      EXPECT_EQ(e.stato.posizione_errore, c.s.posizione_errore);
      EXPECT_EQ(e.fermo, c.fermo);
      EXPECT_TRUE(e.stato.tabella.voci == c.s.tabella.voci);
      EXPECT_TRUE(e.stato.celle.celle() == c.s.celle.celle());
    }
    // The code the build left is among the errors reported, as one it reaches,
    // or the texts were swapped, which says it all.
    const std::int32_t codice = c.fermo != 0 ? c.fermo : c.s.codice_errore;
    if (codice != 0) {
      bool trovato = false;
      for (const auto& d : e.diagnostiche)
        trovato |= (d.codice == codice && !d.oltre) || d.codice == model::e_testi_scambiati;
      EXPECT_TRUE(trovato) << codice;
    }
  }
}

std::string solo_lf(std::string s) { return std::regex_replace(s, std::regex("\r\n"), "\n"); }
std::string solo_cr(std::string s) { return std::regex_replace(s, std::regex("\r\n"), "\r"); }

// Clean scenarios give no diagnostic at all, whatever their line ends and length.
TEST(Controlla, NienteSuScenariPuliti) {
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string treno = reader::componi_righe(scenario::tabella_treno());
  std::vector<std::pair<std::string, checks::testi_autore>> casi = {
      {"embedded", testi(linea, treno)},
      {"embedded, LF only", testi(solo_lf(linea), solo_lf(treno))},
      {"embedded, CR only", testi(solo_cr(linea), solo_cr(treno))},
  };
  for (auto [l, passo] : {std::pair{1000000, 1}, std::pair{200000, 1}, std::pair{1000000, 7}}) {
    const banco::scenario_sintetico g = banco::genera(l, passo);
    casi.push_back({"generated " + std::to_string(l), testi(g.linea, g.treno)});
  }
  for (const auto& [nome, t] : casi) {
    SCOPED_TRACE(nome);
    const checks::esito_controllo e = checks::controlla(t);
    EXPECT_TRUE(e.diagnostiche.empty())
        << (e.diagnostiche.empty() ? "" : tool::riga_breve(e.diagnostiche[0], t));
    EXPECT_EQ(e.errori + e.avvisi, 0);
  }
}

// Only both texts the wrong way round are "swapped": the same text given
// twice, or a line description with a few train rows in it, is checked as
// ever.
TEST(Controlla, TestiScambiatiSoloSeEntrambi) {
  const std::string linea = prova::leggi_file(dati / "piccola_linea.txt"),
                    corsa = prova::leggi_file(dati / "piccola_corsa.txt");
  const std::string linea_con_treno = prova::linea_minima(
      5000, {"velocita, 0, 60", "segnale, 1500, 1, 5, 6, 0, 1, 0, 0,0,0, 0", "pendenza, 0, 0"});
  struct {
    std::string l, r;
    bool scambiati;
  } casi[] = {{corsa, linea, true},
              {corsa, corsa, false},
              {linea, linea, false},
              {linea_con_treno, linea, false}};
  for (const auto& k : casi) {
    const checks::esito_controllo e = checks::controlla(testi(k.l, k.r));
    const bool e1 = !e.diagnostiche.empty() && e.diagnostiche[0].codice == model::e_testi_scambiati;
    EXPECT_EQ(e1, k.scambiati);
    if (e1) {
      EXPECT_EQ(e.diagnostiche.size(), 1u);
    }
  }
}

// Line by line: a line description of 6 gradient rows (and its route length)
// is taken for a train run from 8 speed limit rows on, past its own rows,
// whether few or many of its lines are its own.
TEST(Controlla, TestiScambiatiAlContoDelleLinee) {
  const std::string linea = prova::leggi_file(dati / "piccola_linea.txt");
  for (const auto& [velocita, scambiati] :
       {std::pair{0, false}, {3, false}, {6, false}, {7, false}, {8, true}, {20, true}}) {
    std::vector<std::string> corpo(6, "pendenza, 0, 0");
    corpo.insert(corpo.end(), static_cast<std::size_t>(velocita), "velocita, 0, 60");
    const checks::esito_controllo e =
        checks::controlla(testi(prova::linea_minima(5000, corpo), linea));
    const bool e1 = !e.diagnostiche.empty() && e.diagnostiche[0].codice == model::e_testi_scambiati;
    EXPECT_EQ(e1, scambiati) << velocita;
  }
}

// A diagnostic found at a row that followed from another (the row of
// semicolons that swallowed the lines after it) names its cause: in a note,
// in JSON's "related"; one found elsewhere names none.
TEST(Cause, IlSeguitoNominaLaSuaCausa) {
  const std::string linea = prova::leggi_file(dati / "piccola_linea.txt");
  struct caso {
    const char* nome;
    std::string treno;
    std::vector<std::string> attesi;  // "code<-cause" for each diagnostic, in order
  };
  const caso casi[] = {
      {"a row swallowed by the one of semicolons before it",
       prova::treno_minimo({"velocita, 0, 60", "aderenza, 0, 100", "velocita;2000;80", "13500, 100",
                            "abbattimento, 1000, 270", "abbattimento, 1000, 270"}),
       {"W16<-", "15<-W16", "7<-"}},
      {"the row of semicolons cut short by the text's end",
       prova::leggi_file(dati / "avvisi" / "treno_punto_e_virgola.txt"),
       {"W16<-", "25<-W16"}},
      {"a fault on a line of its own",
       prova::leggi_file(dati / "corsa_segnale_occupato.txt"),
       {"16<-"}},
  };
  for (const caso& c : casi) {
    const checks::testi_autore t = testi(linea, c.treno);
    const checks::esito_controllo e = checks::controlla(t);
    std::vector<std::string> visti;
    for (const auto& d : e.diagnostiche) {
      visti.push_back(std::string(model::chiave(d.codice)) + "<-" +
                      (d.causa ? std::string(model::chiave(d.causa->codice)) : ""));
      std::string note;
      for (const model::nota_diagnostica& n : d.note) note += std::string(n.testo) + "\n";
      EXPECT_EQ(note.find("follows from line") != std::string::npos, d.causa.has_value())
          << c.nome << "\n"
          << note;
    }
    EXPECT_EQ(visti, c.attesi) << c.nome;
    // The JSON names the cause's place and code.
    const tool::json j = tool::json_diagnostiche(e.diagnostiche, t);
    for (std::size_t i = 0; i < e.diagnostiche.size(); ++i) {
      const auto& d = e.diagnostiche[i];
      ASSERT_EQ(j[i].contains("related"), d.causa.has_value()) << c.nome;
      if (!d.causa) continue;
      const checks::linea_colonna l = checks::posizione_in(t.treno.byte, d.causa->item.inizio);
      EXPECT_EQ(j[i]["related"][0]["file"], "corsa.txt");
      EXPECT_EQ(j[i]["related"][0]["line"], l.riga);
      EXPECT_EQ(j[i]["related"][0]["column"], l.colonna);
      EXPECT_EQ(j[i]["related"][0]["code"], model::chiave(d.causa->codice));
    }
  }
}

// A hundred rows that each stop the train run are all reported in one run,
// each at its own line, and only the first is one the build itself reaches.
TEST(Controlla, CentoFermiInUnaPassata) {
  std::vector<std::string> r = {"velocita, 0, 60"};
  constexpr int n = 100;
  for (int k = 0; k < n; ++k)
    r.push_back("stazione, " + std::to_string(1025 + 1000 * k) +
                ", 8, 400, 0, 0, 0, 0,0,0, 0,0,0, 1, 8,00, 0, S");
  const auto t = testi(prova::linea_minima(200000), prova::treno_minimo(r));
  const checks::esito_controllo e = checks::controlla(t);
  ASSERT_EQ(e.errori, n);
  std::vector<int> righe;
  for (const model::diagnostica& d : e.diagnostiche) {
    ASSERT_EQ(d.codice, model::c_stazione_passo);
    righe.push_back(tool::luogo_di(d, t).riga);
    EXPECT_EQ(d.oltre, righe.size() > 1);
  }
  for (int k = 1; k < n; ++k) EXPECT_EQ(righe[k], righe[0] + k);
}

// The build's record of what it read, which the warnings read: the faithful
// build records the rows up to the fault that stops it, so compile warns of
// none past it, while the check reads on and warns of them all.
TEST(LetturaRegistrata, CompileSoloFinoAlFermo) {
  const auto t =
      testi(prova::linea_minima(20000),
            prova::treno_minimo({"velocita, 0, 60", "aderenza, 0, 100", "velocita, 1000, 80.5",
                                 "sabbia, 70000", "velocita, 3000, 90.5"}));
  auto w4 = [&](const checks::esito_controllo& e) {
    std::vector<int> righe;
    for (const model::diagnostica& d : e.diagnostiche) {
      if (model::chiave(d.codice) == "W4") righe.push_back(tool::luogo_di(d, t).riga);
    }
    return righe;
  };
  prova::compilato c = prova::compila(t.linea.byte, t.treno.byte);
  ASSERT_EQ(c.s.codice_errore, 25);
  const checks::esito_controllo fedele = checks::controlla_compilato(t, std::move(c.s), c.fermo);
  EXPECT_EQ(w4(fedele), std::vector<int>({4}));
  EXPECT_EQ(w4(checks::controlla(t)), std::vector<int>({4, 6}));
}

// A row that a fault stops before its last item is recorded whole, each item
// as it would have been read, and the build's own reading goes on as before.
TEST(LetturaRegistrata, RigaFermataRegistrataIntera) {
  const std::string riga = "stazione, 1025, 8, 400, 0, 0, 0, 0,0,0, 0,0,0, 1, 8,00, 0, NOME";
  const auto t = testi(prova::linea_minima(20000), prova::treno_minimo({"velocita, 0, 60", riga}));
  prova::compilato c = prova::compila(t.linea.byte, t.treno.byte);
  ASSERT_EQ(c.s.codice_errore, 8);
  const model::lettura_registrata& r = c.s.registro.lettura_treno;
  ASSERT_EQ(r.righe.size(), 2u);
  EXPECT_EQ(r.righe[1].genere, static_cast<std::uint8_t>(reader::genere::stazione));
  EXPECT_FALSE(r.righe[1].tronca);
  ASSERT_EQ(r.fine_item(1) - r.righe[1].primo, 17u);
  const model::item_registrato& nome = r.item[r.fine_item(1) - 1];
  const model::intervallo i = nome.dove();
  EXPECT_EQ(t.treno.byte.substr(i.inizio, i.fine - i.inizio), "NOME");
  EXPECT_FALSE(nome.numero);
  EXPECT_EQ(r.item[r.righe[1].primo].valore, 1025);
}

// The builder keeps no record; the faithful compilation is the same either way.
TEST(LetturaRegistrata, SpentaSenzaRegistro) {
  const std::string linea = reader::componi_righe(scenario::tabella_linea());
  const std::string treno = reader::componi_righe(scenario::tabella_treno());
  for (bool attivo : {true, false}) {
    model::stato_build s;
    s.registro.attivo = attivo;
    reader::testi_scenario testi{{true, true, linea, false}, {true, true, treno, false}};
    model::piano_in_memoria piano;
    s.uscita_piano = &piano;
    EXPECT_EQ(build::compila(s, 1, testi), 0);
    s.uscita_piano = nullptr;
    EXPECT_EQ(s.codice_errore, 0);
    for (const model::lettura_registrata* r :
         {&s.registro.lettura_linea, &s.registro.lettura_treno}) {
      EXPECT_EQ(r->letta, attivo);
      EXPECT_EQ(r->righe.empty(), !attivo);
      EXPECT_EQ(r->item.capacity() == 0, !attivo);
    }
  }
}

// Code 2 arises at the end of the train run; it points at the kilometric
// reference row whose position or value is not a multiple of 50, also when
// its flag adds 100 to the value and the ordering moves it to another slot.
TEST(Controlla, Codice2AllaSuaRiga) {
  struct {
    const char* riga;
    int colonna;
  } casi[] = {{"progressiva chilometrica uno, 1010, 2000, 1", 31},
              {"progressiva chilometrica uno, 1000, 2010, 0", 37},
              {"progressiva chilometrica due, 1000, 2010, 1", 37}};
  for (const auto& k : casi) {
    SCOPED_TRACE(k.riga);
    const std::string linea =
        "[generale]\r\nlunghezza percorso, 5000\r\nprogressiva chilometrica tre, 0, 10000, 0\r\n" +
        std::string(k.riga) + "\r\n[corpo]\r\npendenza, 0, 5\r\npendenza, 1000, 3\r\n";
    const auto t = testi(linea, prova::treno_minimo({"velocita, 0, 60", "aderenza, 0, 10"}));
    const checks::esito_controllo e = checks::controlla(t);
    ASSERT_EQ(e.errori, 1);
    const tool::luogo l = tool::luogo_di(e.diagnostiche[0], t);
    EXPECT_EQ(e.diagnostiche[0].codice, model::c_progressiva_non_multipla);
    EXPECT_EQ(l.riga, 4);
    EXPECT_EQ(l.colonna, k.colonna);
  }
}

TEST(PosizioneIn, OgniFineRiga) {
  struct {
    std::string testo;
    std::size_t offset;
    int riga, colonna;
  } casi[] = {{"ab\r\ncd\r\nef", 9, 3, 2},
              {"ab\ncd\nef", 7, 3, 2},
              {"ab\rcd\ref", 7, 3, 2},
              {"a\n\n\nb", 4, 4, 1},
              {"abc", 2, 1, 3},
              {"abc", 99, 1, 4},
              {"a\r\nb\r\nc", 6, 3, 1},
              {"a\nb\nc", 4, 3, 1},
              {"a\rb\rc", 4, 3, 1},
              // Between the CR and the LF of one line end: the next line.
              {"ab\r\ncd", 3, 2, 1},
              {"ab\r\n", 4, 2, 1},
              {"", 0, 1, 1}};
  for (const auto& k : casi) {
    const checks::linea_colonna lc = checks::posizione_in(k.testo, k.offset);
    EXPECT_EQ(lc.riga, k.riga) << k.testo << " at " << k.offset;
    EXPECT_EQ(lc.colonna, k.colonna) << k.testo << " at " << k.offset;
  }
}

// A row of megabytes is shown cut around the item, never whole.
TEST(Resa, RigaLungaTagliata) {
  const std::string lunga = "segnale," + std::string(2 << 20, ' ') +
                            "300, 1, 5, 6, 0, 1, 0, 0,0,0, 0" + std::string(2 << 20, ' ');
  const auto t = testi(
      prova::leggi_file(dati / "piccola_linea.txt"),
      prova::treno_minimo(
          {"velocita, 0, 60", "stazione, 0, 8, 400, 0, 0, 0, 0,0,0, 0,0,0, 1, 8,00, 0, A", lunga}));
  const checks::esito_controllo e = checks::controlla(t);
  ASSERT_EQ(e.errori, 1);
  const std::string r = tool::rendi(e.diagnostiche[0], t, tool::resa{});
  EXPECT_LT(r.size(), 1000u) << r.substr(0, 300);
  const auto riga = r.find("| ...");
  ASSERT_NE(riga, std::string::npos) << r;
  const auto voce = r.find("300, 1, 5", riga);
  ASSERT_NE(voce, std::string::npos) << r;
  // The caret stands under the item.
  const auto caret = r.find('^');
  ASSERT_NE(caret, std::string::npos);
  EXPECT_EQ(caret - r.rfind('\n', caret), voce - r.rfind('\n', voce));
}

// The source line shows each byte as its Windows-1252 character (those of
// 0x80 to 0x9F among them), "?" for a byte without one, a blank for a control.
TEST(Resa, CaratteriDellaRiga) {
  const auto t =
      testi(prova::leggi_file(dati / "piccola_linea.txt"),
            prova::treno_minimo(
                {"velocita, 0, 60",
                 "stazione, 0, 8, 400, 0, 0, 0, 0,0,0, 0,0,0, 1, 8,00, 0, \x80\x8A\x9F\x81\x01z"}));
  const checks::esito_controllo e = checks::controlla(t);
  const auto d =
      std::find_if(e.diagnostiche.begin(), e.diagnostiche.end(),
                   [](const model::diagnostica& x) { return x.codice == model::w_codifica; });
  ASSERT_NE(d, e.diagnostiche.end());
  const std::string r = tool::rendi(*d, t, tool::resa{});
  EXPECT_NE(r.find(", 0, \u20AC\u0160\u0178? z\n"), std::string::npos) << r;
}

TEST(Resa, Colore) {
  EXPECT_TRUE(tool::usa_colore(tool::scelta_colore::sempre, false));
  EXPECT_FALSE(tool::usa_colore(tool::scelta_colore::mai, true));
  EXPECT_FALSE(tool::usa_colore(tool::scelta_colore::automatico, false));
  ::unsetenv("NO_COLOR");
  EXPECT_TRUE(tool::usa_colore(tool::scelta_colore::automatico, true));
  ::setenv("NO_COLOR", "1", 1);
  EXPECT_FALSE(tool::usa_colore(tool::scelta_colore::automatico, true));
  ::unsetenv("NO_COLOR");
  std::string so, se;
  const fs::path d = dati / "check" / "quattro_errori";
  prova::esegui(SB_TOOL_PATH,
                {"check", "--line", "linea.txt", "--run", "corsa.txt", "--color", "always"}, &so,
                &se, d.string());
  EXPECT_NE(se.find("\x1b[1;31merror[103]"), std::string::npos) << se;
}

TEST(Check, StatiDiUscita) {
  const std::string l = (dati / "piccola_linea.txt").string(),
                    r = (dati / "piccola_corsa.txt").string();
  struct {
    std::vector<std::string> args;
    int uscita;
  } casi[] = {
      {{"check", "--line", l, "--run", r}, 0},
      {{"check", "--line", l, "--run", r, "--json"}, 0},
      {{"check", "--line", l}, 64},
      {{"check", "--line", l, "--run", r, "--color", "sometimes"}, 64},
      {{"check", "--line", l, "--run", r, "--out", "x"}, 64},
      {{"check", "--line", (dati / "manca.txt").string(), "--run", r}, 66},
      {{"check", "--line", l, "--run", dati.string()}, 66},
      {{"check", "--line", l, "--run", (dati / "corsa_segnale_occupato.txt").string()}, 1},
      {{"explain", "16"}, 0},
      {{"explain", "segnale_occupato"}, 0},
      {{"explain", "--list"}, 0},
      {{"explain", "14"}, 64},
      {{"explain"}, 64},
  };
  for (const auto& k : casi) {
    std::string so, se;
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH, k.args, &so, &se), k.uscita) << k.args[1] << " " << se;
  }
  std::string so, se;
  prova::esegui(SB_TOOL_PATH, {"check", "--line", l, "--run", r, "--json"}, &so, &se);
  EXPECT_EQ(so, "{\"diagnostics\": [], \"errors\": 0, \"warnings\": 0}\n");
  EXPECT_EQ(se, "");
  // A clean check says so in one line; --deny-warnings is taken as compile takes it.
  const std::string avvisi = (dati / "avvisi" / "treno_lettere.txt").string();
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", l, "--run", r, "--deny-warnings"}, &so, &se),
      0);
  EXPECT_EQ(se, "no errors and no warnings in " + l + " and " + r + "\n");
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"check", "--line", l, "--run", avvisi, "--deny-warnings"},
                          &so, &se),
            1);
  // An input that cannot be read: the document all the same, with the error.
  const std::string manca = (dati / "manca.txt").string();
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"check", "--line", manca, "--run", r, "--json"}, &so), 66);
  EXPECT_EQ(so, "{\"diagnostics\": [], \"errors\": 0, \"warnings\": 0, \"error\": {\"file\": \"" +
                    manca + "\", \"reason\": \"No such file or directory\"}}\n");
#ifndef _WIN32
  // A file name that is not UTF-8 still gives a JSON document: the bytes
  // that are not are written as U+FFFD.
  const std::string storto = (dati / "\xFF.txt").string();
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"check", "--line", storto, "--run", r, "--json"}, &so),
            66);
  EXPECT_EQ(so, "{\"diagnostics\": [], \"errors\": 0, \"warnings\": 0, \"error\": {\"file\": \"" +
                    (dati / "\xEF\xBF\xBD.txt").string() +
                    "\", \"reason\": \"No such file or directory\"}}\n");
#endif
}

// What an author wrote reaches the terminal escaped: a row holding an escape
// sequence or a NUL is quoted in messages and notes as \x1b and \x00, as in
// the source line; and a text of many thousand faulty rows is reported up to
// the cap, then one note says how many more, in the text report and in JSON.
TEST(Check, EscapeELimiteDelleDiagnostiche) {
  const fs::path d = fs::temp_directory_path() / ("sb-check-" + std::to_string(::getpid()));
  fs::create_directories(d);
  const std::string linea = prova::leggi_file(dati / "piccola_linea.txt");
  std::string corsa = prova::leggi_file(dati / "piccola_corsa.txt");
  prova::scrivi_file(d / "linea.txt", linea);
  // ESC c resets a terminal; BEL rings it.
  prova::scrivi_file(d / "corsa.txt", corsa + std::string("riga\x1b"
                                                          "c\x07\x00x,1\r\n",
                                                          13));
  std::string so, se;
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt"}, &so,
                          &se, d.string()),
            1);
  EXPECT_EQ(se.find('\x1b'), std::string::npos) << se;
  EXPECT_EQ(se.find('\0'), std::string::npos) << se;
  EXPECT_EQ(se.find('\x07'), std::string::npos) << se;
  EXPECT_NE(se.find("unknown row 'riga\\x1bc\\x07\\x00x'"), std::string::npos) << se;

  // One warning a row, far more rows than the cap.
  const std::size_t righe = checks::diagnostiche_per_testo + 1500;
  std::string molte;
  for (std::size_t i = 0; i < righe; ++i) molte += "sconosciuta" + std::to_string(i) + ",1\r\n";
  prova::scrivi_file(d / "corsa.txt", corsa + molte);
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt"}, &so,
                          &se, d.string()),
            1);
  const auto quante = [](const std::string& s, const std::string& x) {
    std::size_t n = 0;
    for (auto k = s.find(x); k != std::string::npos; k = s.find(x, k + 1)) ++n;
    return n;
  };
  EXPECT_EQ(quante(se, "corsa.txt:"), checks::diagnostiche_per_testo) << se.substr(se.size() - 400);
  EXPECT_NE(
      se.find("note: 1500 more diagnostics of corsa.txt not shown: at most 2000 of one text are\n"),
      std::string::npos)
      << se.substr(se.size() - 400);
  EXPECT_NE(se.find(std::to_string(righe) + " warnings"), std::string::npos)
      << se.substr(se.size() - 400);
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt", "--json"},
                    &so, &se, d.string()),
      1);
  EXPECT_EQ(quante(so, "\"severity\": "), checks::diagnostiche_per_testo + 1);
  EXPECT_NE(so.find("\"message\": \"1500 more diagnostics of corsa.txt not shown: at most 2000 of "
                    "one text are\", "
                    "\"notes\": [], \"omitted\": 1500}"),
            std::string::npos);
  EXPECT_NE(so.find("\"warnings\": " + std::to_string(righe)), std::string::npos);
  fs::remove_all(d);
}

// One table: every code the build records has a name, a message and a long
// explanation of its own; explain --list shows each.
TEST(Codici, TabellaCompleta) {
  std::string elenco;
  prova::esegui(SB_TOOL_PATH, {"explain", "--list"}, &elenco);
  elenco = "\n" + elenco;
  for (const model::voce_codice& v : model::codici_errore()) {
    SCOPED_TRACE(std::string(v.chiave));
    EXPECT_EQ(model::chiave(v.cod), v.chiave);
    EXPECT_FALSE(v.nome.empty());
    EXPECT_GT(v.spiegazione.size(), 2 * v.messaggio.size());
    EXPECT_NE(elenco.find("\n" + std::string(v.chiave) + " "), std::string::npos);
  }
  std::string so;
  prova::esegui(SB_TOOL_PATH, {"explain", "16"}, &so);
  EXPECT_EQ(so.rfind("error[16] segnale_occupato: ", 0), 0u) << so;
}

}  // namespace

// docs/codes.md is the codes table as `explain --markdown` prints it;
// scripts/update-codes.sh writes it anew.
TEST(Codici, LaPaginaDeiCodiciSegueLaTabella) {
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"explain", "--markdown"}, &out, &err), 0) << err;
  EXPECT_EQ(out, prova::leggi_file(fs::path(SB_DOCS) / "codes.md"))
      << "docs/codes.md differs from the codes table: run scripts/update-codes.sh";
  for (auto tabella : {model::codici_errore(), model::codici_avviso()}) {
    for (const model::voce_codice& v : tabella) {
      EXPECT_NE(out.find("### " + std::string(v.chiave) + " `"), std::string::npos) << v.chiave;
    }
  }
}

// The README's table of exit statuses is the one table of them, as `explain
// --statuses` prints it, and every verb's usage ends with its own statuses
// from that table.
TEST(Codici, GliStatiDiUscitaSeguonoLaTabella) {
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"explain", "--statuses"}, &out, &err), 0) << err;
  const std::string readme = prova::leggi_file(fs::path(SB_DOCS).parent_path() / "README.md");
  const std::size_t inizio = readme.find('\n', readme.find("<!-- exit statuses:")) + 1;
  const std::size_t fine = readme.find("<!-- end of exit statuses -->");
  ASSERT_NE(fine, std::string::npos);
  EXPECT_EQ(readme.substr(inizio, fine - inizio), out)
      << "README.md's exit statuses differ from the table: run scripts/update-codes.sh";
  for (const std::string verbo : {"build", "example", "compile", "check", "explain", "dump", "plot",
                                  "lsp", "pack", "card", "import", "export", "compare"}) {
    std::string aiuto;
    ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {verbo, "--help"}, &aiuto), 0) << verbo;
    const std::string righe = build::righe_uscita(verbo);
    ASSERT_FALSE(righe.empty()) << verbo;
    EXPECT_TRUE(aiuto.ends_with("\n\n" + righe)) << verbo << ":\n" << aiuto;
  }
}

// docs/rows.md is the table of row kinds as `explain --rows` prints it:
// every kind under its keyword, with each of its items by name.
TEST(Codici, LaPaginaDelleRigheSegueLaTabella) {
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"explain", "--rows"}, &out, &err), 0) << err;
  EXPECT_EQ(out, prova::leggi_file(fs::path(SB_DOCS) / "rows.md"))
      << "docs/rows.md differs from the table of row kinds: run scripts/update-codes.sh";
  for (const reader::descrizione_genere& d : reader::generi()) {
    const std::size_t voce =
        out.find("\n### `" + std::string(d.parola) + "`: " + std::string(d.nome) + "\n");
    ASSERT_NE(voce, std::string::npos) << d.parola;
    const std::size_t fine = out.find("\n### ", voce + 1);
    const std::string testo =
        out.substr(voce, fine == std::string::npos ? std::string::npos : fine - voce);
    for (std::size_t k = 0; k < d.letture.size(); ++k) {
      EXPECT_NE(testo.find("| " + std::to_string(k + 1) + " | " +
                           std::string(reader::campo(d.g, k)) + " | "),
                std::string::npos)
          << d.parola << " item " << k + 1;
    }
  }
}
