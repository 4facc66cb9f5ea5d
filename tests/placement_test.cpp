// The placements, the validation pass and the competition codes, on cells
// set up by hand.
#include "placement/placement.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace model;

// A cell table of 300 cells with the given point items.
struct celle_prova {
  // Each test builds its own state, so no case sees cells or error codes left by another.
  stato_build s;
  // The expected message in UnSoloEsito gives this table as cells 0 to 300, and automatici walks
  // up to D() inclusive.
  celle_prova() { s.celle.crea(300); }
  // Overwrites the item and dato1 of one cell (dato1 defaults to 0) and returns *this, so
  // placements chain.
  celle_prova& metti(std::int64_t i, std::uint8_t elemento, std::int16_t dato1 = 0) {
    s.celle.at(i)->elemento = elemento;
    s.celle.at(i)->dato1 = dato1;
    return *this;
  }
  // A slowdown: start cell (its speed in dato1) and end cell.
  celle_prova& rallentamento(std::int64_t inizio, std::int64_t fine, std::int16_t v) {
    return metti(inizio, el_inizio_rallentamento, v).metti(fine, el_fine_rallentamento, v);
  }
  // Collects, in ascending order, the cells holding a reduction with dato1 180, the value RegolaA
  // shows the validation pass writing; a reduction set by hand with another value is not counted.
  std::vector<std::int64_t> automatici() const {
    std::vector<std::int64_t> v;
    for (std::int64_t i = 0; i <= s.celle.D(); ++i) {
      const cella* c = s.celle.at(i);
      if (c->elemento == el_abbattimento && c->dato1 == 180) v.push_back(i);
    }
    return v;
  }
  // The pass reports a failure through s.codice_errore and s.posizione_errore, not by a return
  // value, so tests read those fields afterwards.
  void valida() { placement::validazione(s); }
};

// Every placement answers the same way: success, or its code and the cell
// concerned, with a message that names the position, the cell and what holds
// it; a refused item writes nothing into its cell.
TEST(Posa, UnSoloEsito) {
  struct caso {
    const char* nome;
    std::function<placement::esito_posa(stato_build&)> posa;
    codice atteso;
    std::int64_t cella;
    const char* parole;  // in the message
  };
  // The lambdas capture posto by reference; the check after the loop shows that a refused sign
  // leaves the slot count at 80.
  std::int32_t posto = 80, nessun_posto = 0;
  placement::stato_montagne montagne;
  const caso casi[] = {
      {"signal on a signal",
       [](stato_build& s) { return placement::memo_segnale(s, {.posizione = 900, .sx = 1}); },
       c_segnale_occupato, 19, "signal at 900 m (cell 19) falls on a cell already taken by"},
      {"signal past the table",
       [](stato_build& s) { return placement::memo_segnale(s, {.posizione = 15000}); },
       c_segnale_occupato, 301, "(cell 301) lies outside the cell table (cells 0 to 300)"},
      {"signal placed",
       [](stato_build& s) { return placement::memo_segnale(s, {.posizione = 2000, .sx = 1}); },
       nessun_codice, -1, ""},
      {"code reduction", [](stato_build& s) { return placement::memo_abbattimento(s, 950, 90); },
       c_abbattimento_occupato, 19, "code reduction at 950 m (cell 19)"},
      {"board",
       [](stato_build& s) { return placement::memo_indicatori_v_max(s, {.posizione = 900}); },
       c_indicatore_occupato, 19, "speed indicator board at 900 m (cell 19)"},
      {"board speed too high",
       [](stato_build& s) {
         return placement::memo_indicatori_v_max(s, {.posizione = 2500, .vas = 1700});
       },
       c_lettura_fallita, 51, ""},
      {"sign on a signal",
       [&](stato_build& s) { return placement::memo_cartello(s, 900, "(A)", posto); },
       c_cartello_occupato, 19, "indicator sign at 900 m (cell 19)"},
      {"sign without a slot",
       [&](stato_build& s) { return placement::memo_cartello(s, 3000, "(A)", nessun_posto); },
       c_cartello_occupato, 61, "no sign slot left"},
      {"slowdown warning cell",
       [](stato_build& s) {
         return placement::memo_rallentamento(s, {.x = 3000, .v = 60, .l = 500});
       },
       c_avviso_occupato, 37, "slowdown at 3000 m: its warning cell (cell 37)"},
      {"mountain section",
       [&](stato_build& s) {
         return placement::memo_montagna(s, montagne, {.inizio = 0, .fine = 500, .tipo = 11});
       },
       nessun_codice, -1, ""},
  };
  // A fresh table for each case: a signal at 19 with dato1 77 and a stop at 37. This is why 900 m
  // and 950 m land on a taken cell and the slowdown at 3000 m finds its warning cell taken.
  for (const caso& k : casi) {
    celle_prova c;
    c.metti(19, el_segnale, 77).metti(37, el_fermata);
    const placement::esito_posa e = k.posa(c.s);
    EXPECT_EQ(e.codice, k.atteso) << k.nome;
    EXPECT_EQ(e.riuscita(), k.atteso == nessun_codice) << k.nome;
    EXPECT_EQ(e.cella, k.cella) << k.nome;
    // An empty parole matches any message, since find("") returns 0, so the success cases and the
    // c_lettura_fallita case check no text.
    EXPECT_NE(e.messaggio.find(k.parole), std::string::npos) << k.nome << ": " << e.messaggio;
    // Cell 19 keeping 77 shows that a refused placement writes nothing into its cell.
    EXPECT_EQ(c.s.celle.at(19)->dato1, 77) << k.nome;
    EXPECT_EQ(c.s.codice_errore, 0) << k.nome << ": the reader records the code";
  }
  EXPECT_EQ(posto, 80);
}

TEST(RegolaA, SegnaliPrimaDellAvviso) {
  struct {
    const char* nome;
    std::int16_t c9, c8;  // -1: free
    std::int16_t atteso9, atteso8;
  } casi[] = {
      {"riduce 270", 270, 75, 180, 75},
      {"tiene 120", 120, 75, 120, 75},
      {"usa la cella libera", 270, -1, 270, 180},
  };
  for (auto k : casi) {
    celle_prova c;
    // The pass works on cells 9 and 8, just before the signal at 10. With 8 taken, a 270 in 9 is
    // lowered to 180 and a 120 is kept. With 8 free, 8 gets 180 and 9 keeps 270.
    c.metti(25, el_avviso_rallentamento).metti(10, el_segnale);
    if (k.c9 >= 0) c.metti(9, el_abbattimento, k.c9);
    if (k.c8 >= 0) c.metti(8, el_abbattimento, k.c8);
    c.valida();
    EXPECT_EQ(c.s.celle.at(9)->dato1, k.atteso9) << k.nome;
    EXPECT_EQ(c.s.celle.at(8)->dato1, k.atteso8) << k.nome;
    EXPECT_EQ(c.s.codice_errore, 0) << k.nome;
  }
}

TEST(RegolaA, CasiLimite) {
  celle_prova c;
  // With the signal at cell 2, no reduction is placed.
  c.metti(10, el_avviso_rallentamento).metti(2, el_segnale);
  c.valida();
  EXPECT_TRUE(c.automatici().empty());

  celle_prova d;
  d.metti(60, el_avviso_rallentamento)
      .metti(50, el_segnale)
      .metti(49, el_segnale)
      .metti(48, el_segnale);
  d.valida();
  // 49 and 48 are signals, so the signal in 50 has no cell: code 11; the
  // signal in 49 uses 47 (48 is a signal), the one in 48 uses 46.
  EXPECT_EQ(d.automatici(), (std::vector<std::int64_t>{46, 47}));
  // Error positions are in metres, 50 per cell: cell 50 gives 2500, the cell of the signal left
  // without a place.
  EXPECT_EQ(d.s.codice_errore, 11);
  EXPECT_EQ(d.s.posizione_errore, 2500);
}

TEST(RegolaB, Finestre) {
  celle_prova c;
  // At speed 120 the reductions fall 18, 11 and 5 cells before the start: 40 gives 22, 29 and 35.
  c.rallentamento(40, 60, 120);
  c.valida();
  EXPECT_EQ(c.automatici(), (std::vector<std::int64_t>{22, 29, 35}));

  celle_prova d;
  // With 35, 34 and 33 taken, the last reduction has no cell: code 12 at the start cell, 40 × 50 =
  // 2000. The other two are still placed.
  d.rallentamento(40, 60, 120).metti(35, el_segnale).metti(34, el_segnale).metti(33, el_segnale);
  d.valida();
  EXPECT_EQ(d.s.codice_errore, 12);
  EXPECT_EQ(d.s.posizione_errore, 2000);
  EXPECT_EQ(d.automatici(), (std::vector<std::int64_t>{22, 29}));

  celle_prova e;
  // A start at 7 places nothing. A start at 8 places only 8 − 5 = 3, over the mountain item there.
  e.rallentamento(7, 30, 120);
  e.valida();
  EXPECT_TRUE(e.automatici().empty());

  celle_prova f;
  f.rallentamento(8, 30, 120).metti(3, el_montagna);
  f.valida();
  EXPECT_EQ(f.automatici(), (std::vector<std::int64_t>{3}));
}

TEST(RegolaC, DentroIlRallentamento) {
  celle_prova c;
  // At speed 100 the reductions go on inside the slowdown, at 108 and 116. At 110 only the three
  // before the start remain.
  c.rallentamento(100, 117, 100);
  c.valida();
  EXPECT_EQ(c.automatici(), (std::vector<std::int64_t>{82, 89, 95, 108, 116}));

  celle_prova d;
  d.rallentamento(100, 117, 110);
  d.valida();
  EXPECT_EQ(d.automatici(), (std::vector<std::int64_t>{82, 89, 95}));

  // The eighth step falls on a taken cell: the one before it, else after it;
  // the next one comes eight cells after the one placed.
  celle_prova e;
  // Trace: 108 and 107 are taken, so the step goes to 109. The next is 109 + 8 = 117, and 116
  // stays empty.
  e.rallentamento(100, 130, 50).metti(108, el_segnale).metti(107, el_segnale);
  e.valida();
  EXPECT_EQ(e.s.celle.at(109)->elemento, el_abbattimento);
  EXPECT_EQ(e.s.celle.at(117)->elemento, el_abbattimento);
  EXPECT_EQ(e.s.celle.at(116)->elemento, 0);

  celle_prova f;
  f.rallentamento(100, 130, 50)
      .metti(108, el_segnale)
      .metti(107, el_segnale)
      .metti(109, el_segnale);
  // With 107, 108 and 109 all taken: code 13 at cell 108, 108 × 50 = 5400.
  f.valida();
  EXPECT_EQ(f.s.codice_errore, 13);
  EXPECT_EQ(f.s.posizione_errore, 5400);
}

TEST(RegolaC, SenzaFineSiFermaAllUltimaCella) {
  celle_prova c;
  // With no end cell the steps run 288, 296. The next, 304, is past the table, so 299 is left
  // empty.
  c.metti(280, el_inizio_rallentamento, 50);
  c.valida();
  EXPECT_EQ(c.s.celle.at(288)->elemento, el_abbattimento);
  EXPECT_EQ(c.s.celle.at(296)->elemento, el_abbattimento);
  EXPECT_EQ(c.s.celle.at(299)->elemento, 0);
}

TEST(RegolaD, PrimoSegnaleDopoLaFine) {
  celle_prova c;
  // A signal at 125 brings a reduction at 124, the cell before it. A signal at 130 brings none at
  // 129.
  c.rallentamento(100, 117, 100).metti(125, el_segnale);
  c.valida();
  EXPECT_EQ(c.s.celle.at(124)->elemento, el_abbattimento);

  celle_prova d;
  d.rallentamento(100, 117, 100).metti(130, el_segnale);
  d.valida();
  EXPECT_EQ(d.s.celle.at(129)->elemento, 0);

  // A fast slowdown: the search starts from its own end cell.
  celle_prova e;
  // Speed 120 places nothing inside the slowdown, yet 124 still gets its reduction.
  e.rallentamento(100, 117, 120).metti(125, el_segnale);
  e.valida();
  EXPECT_EQ(e.s.celle.at(124)->elemento, el_abbattimento);

  celle_prova f;
  // With 124 and 123 holding stops there is no cell: code 13 at the end cell 117.
  f.rallentamento(100, 117, 100)
      .metti(125, el_segnale)
      .metti(124, el_fermata)
      .metti(123, el_fermata);
  f.valida();
  EXPECT_EQ(f.s.codice_errore, 13);
  EXPECT_EQ(f.s.posizione_errore, 117 * 50);
}

// A 140-cell table whose scenario and signalling entries hold the texts the competition codes are
// computed from.
stato_build con_nomi(std::string nome, std::string codice) {
  stato_build s;
  s.celle.crea(140);
  s.tabella[voce_scenario].testo = std::move(nome);
  s.tabella[voce_segnalamento].testo = std::move(codice);
  return s;
}

TEST(CodiciGara, Esempi) {
  struct {
    std::string nome, codice;
    std::int32_t og, st;
  } casi[] = {
      {"AB ", "R1", 2424, 32948},
      {"", "", 2583, 34355},
      {"ab ", "r1", 2424, 32948},
  };
  // memorizza_codici returns 0 and stores og in cell 1 dato2 (with 5121 in dato1), and st in the
  // scenario entry's orario (with 610 in intero1). Lowercase names give the same codes as
  // uppercase, and empty names still give codes.
  for (const auto& k : casi) {
    stato_build s = con_nomi(k.nome, k.codice);
    EXPECT_EQ(placement::codice_gara_og(s), k.og) << k.nome;
    EXPECT_EQ(placement::codice_gara_st(s), k.st) << k.nome;
    EXPECT_EQ(placement::memorizza_codici(s), 0);
    EXPECT_EQ(s.celle.at(1)->dato1, 5121);
    EXPECT_EQ(s.celle.at(1)->dato2, k.og);
    EXPECT_EQ(s.tabella[voce_scenario].intero1, 610);
    EXPECT_EQ(s.tabella[voce_scenario].orario, k.st);
  }
  // Accented capitals fold too.
  stato_build a = con_nomi("\xC8", ""), b = con_nomi("\xE8", "");
  // The two one-byte names must give one st code.
  EXPECT_EQ(placement::codice_gara_st(a), placement::codice_gara_st(b));
}

TEST(CodiciGara, PostiRiservatiOccupati) {
  stato_build s = con_nomi("N", "C");
  // Cell 1 dato1 already taken: 1250, and the scenario entry is left unwritten.
  s.celle.at(1)->dato1 = 80;
  EXPECT_EQ(placement::memorizza_codici(s), 1250);
  EXPECT_EQ(s.tabella[voce_scenario].intero1, 0);

  stato_build t = con_nomi("N", "C");
  // With dato2 taken, dato1 has already received 5121 but orario stays 0. Writes go in order and
  // stop at the first taken slot, returning 1251.
  t.celle.at(1)->dato2 = 45;
  EXPECT_EQ(placement::memorizza_codici(t), 1251);
  EXPECT_EQ(t.celle.at(1)->dato1, 5121);
  EXPECT_EQ(t.tabella[voce_scenario].orario, 0);
}

}  // namespace
