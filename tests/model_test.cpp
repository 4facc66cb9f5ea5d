// The tables and the byte layouts of the three output files.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "model/file_binari.hpp"
#include "model/stato.hpp"
#include "model/valori_cella.hpp"

namespace {

using namespace model;

TEST(Arrotonda, MetaAlPari) {
  EXPECT_EQ(R(20.5), 20);
  EXPECT_EQ(R(21.5), 22);
  EXPECT_EQ(R(-0.5), 0);
  EXPECT_EQ(R(-1.5), -2);
  struct {
    std::int64_t l, d;
  } casi[] = {{0, 140},       {25, 140},      {75, 142},       {105500, 2250},
              {105525, 2250}, {105575, 2252}, {1000000, 20140}};
  for (auto c : casi) EXPECT_EQ(ultima_cella_per(c.l), c.d) << c.l;
}

TEST(FileRecord, TabellaVuotaFa2958Byte) {
  tabella_stazioni t;
  t.svuota();
  scrittore_memoria w;
  scrivi_record(t, w);
  ASSERT_TRUE(w.svuota());
  EXPECT_EQ(w.dati.size(), 2958u);
  EXPECT_EQ(w.dati, std::string(2958, '\0'));
}

TEST(FileRecord, DisposizioneDiUnaVoce) {
  tabella_stazioni t;
  voce_stazione& v = t[1];
  v.tipo_stazione = 21;
  v.valore1 = -1;
  v.valore2 = 0x01020304;
  v.valore3 = 92900;
  v.opzione = 7;
  v.testo = "P.C Fr\xE8jus";
  v.intero1 = -2;
  v.intero5 = 0x0102;
  v.byte1 = 1;
  v.byte4 = 4;
  v.orario = 45660;
  scrittore_memoria w;
  scrivi_record(t, w);
  w.svuota();
  ASSERT_EQ(w.dati.size(), 2958u + 10);
  std::string r = w.dati.substr(34, 44);
  const unsigned char atteso[44] = {21,   0xFF, 0xFF, 0xFF, 0xFF, 4,    3,   2,    1,    0xE4, 0x6A,
                                    1,    0,    7,    10,   0,    'P',  '.', 'C',  ' ',  'F',  'r',
                                    0xE8, 'j',  'u',  's',  0xFE, 0xFF, 0,   0,    0,    0,    0,
                                    0,    2,    1,    1,    0,    0,    4,   0x5C, 0xB2, 0,    0};
  EXPECT_EQ(r, std::string(reinterpret_cast<const char*>(atteso), 44));
}

TEST(FileCelle, QuindiciByteACellaInOrdine) {
  percorso p;
  p.crea(ultima_cella_per(0));
  p.at(1)->dato1 = 5121;
  p.at(1)->dato2 = -2;
  p.at(2)->elemento = 14;
  p.at(2)->aderenza = 70;
  scrittore_memoria w;
  scrivi_celle(p, w);
  w.svuota();
  ASSERT_EQ(w.dati.size(), 2115u);
  EXPECT_EQ(w.dati.substr(15, 15), std::string("\x00\x01\x14\xFE\xFF\0\0\0\0\0\0\0\0\0\0", 15));
  EXPECT_EQ(static_cast<unsigned char>(w.dati[30]), 14);
  EXPECT_EQ(static_cast<unsigned char>(w.dati[44]), 70);
}

TEST(FileTracciato, EtichetteEValori) {
  tracciato t;
  piano_in_memoria f;
  t.crea(7000, &f);  // L = 0
  t.punti_iniziali();
  t.avanza(6998, 0.0, false);
  t.completa();
  const std::string& w = f.byte;
  EXPECT_EQ(w.size(), 139964u);
  EXPECT_EQ(2 * byte_meta_piano(7000, 6999), 139964u);
  // x of point 0: tag 2, value 0; x of point 2: tag 5 and 0.0.
  EXPECT_EQ(w.substr(0, 8), std::string("\x02\0\0\0\x02\0\0\0", 8));
  EXPECT_EQ(w.substr(8, 10), std::string("\x05\0\0\0\0\0\0\0\0\0", 10));
  // x of points M − 1 and M are empty: two tags 0 before the y values begin.
  const std::size_t fine_x = 4 + 4 + 10 * 6997 + 2 + 2;
  EXPECT_EQ(w.substr(fine_x - 4, 4), std::string(4, '\0'));
  // y of point 1 is the integer 1; y of point 2 is 2.0.
  EXPECT_EQ(w.substr(fine_x, 8), std::string("\x02\0\0\0\x02\0\x01\0", 8));
  EXPECT_EQ(w.substr(fine_x + 8, 10), std::string("\x05\0\0\0\0\0\0\0\0\x40", 10));
}

TEST(FileTracciato, VuotoSeNonCalcolato) {
  tracciato t;
  piano_in_memoria f;
  t.crea(3, &f);
  t.completa();
  EXPECT_EQ(f.byte, std::string(16, '\0'));
}

// A plan that stops early has its y values earlier in the file than a whole
// one: the file is written again, and its points are those of the whole plan
// as far as it got, bit for bit, across the chunks the points go out in.
TEST(FileTracciato, PianoInterrotto) {
  constexpr std::int64_t m = 30000;
  auto scrivi = [](std::int64_t ultimo) {
    tracciato t;
    piano_in_memoria f;
    t.crea(m, &f);
    t.punti_iniziali();
    t.avanza(std::min<std::int64_t>(ultimo, 9000), 0.0, false);
    t.avanza(std::min<std::int64_t>(ultimo, 12000), 0.002, true);
    t.avanza(ultimo, -0.0004, true);
    EXPECT_EQ(t.calcolati(), std::max<std::int64_t>(ultimo + 1, 2));
    t.completa();
    return f.byte;
  };
  const std::string intero = scrivi(m - 2);
  ASSERT_EQ(intero.size(), 2 * byte_meta_piano(m, m - 1));
  const std::uint64_t y_intero = byte_meta_piano(m, m - 1);
  for (std::int64_t ultimo :
       {std::int64_t{1}, std::int64_t{5}, std::int64_t{8195}, std::int64_t{20000}, m - 3}) {
    SCOPED_TRACE(ultimo);
    const std::int64_t calcolati = std::max<std::int64_t>(ultimo + 1, 2);
    const std::string b = scrivi(ultimo);
    const std::uint64_t meta = byte_meta_piano(m, calcolati);
    ASSERT_EQ(b.size(), 2 * meta);
    const std::uint64_t valori = offset_punto(calcolati);
    EXPECT_EQ(b.substr(0, valori), intero.substr(0, valori));
    EXPECT_EQ(b.substr(meta, valori), intero.substr(y_intero, valori));
    EXPECT_EQ(b.substr(valori, meta - valori), std::string(meta - valori, '\0'));
    EXPECT_EQ(b.substr(meta + valori), std::string(meta - valori, '\0'));
  }
}

// Computed with no destination, the plan writes the same file afterwards.
TEST(FileTracciato, RiscrittoDallaRicetta) {
  tracciato t, u;
  piano_in_memoria f, g;
  t.crea(20000, &f);
  u.crea(20000);
  for (tracciato* p : {&t, &u}) {
    p->punti_iniziali();
    p->avanza(500, 0.0, false);
    p->avanza(650, -0.0004, true);
    p->avanza(700, 0.003, true);
    p->avanza(19998, 0.0, false);
  }
  t.completa();
  u.riscrivi(g);
  EXPECT_EQ(f.byte.size(), 2 * byte_meta_piano(20000, 19999));
  EXPECT_EQ(f.byte, g.byte);
}

// Every point, straight or curved, is the plain step from the two before it,
// to the last bit: over recipes whose values cross many powers of two, pass
// through zero, stay at zero, shrink to the smallest floats and grow past
// the largest.
TEST(FileTracciato, OgniPuntoIlPassoSemplice) {
  constexpr std::int64_t m = 12000;
  std::mt19937_64 g(20261213);
  const double curvature[] = {0.0, 1e-300, -3e-9, 0.00037, -0.002, 0.01, 0.3, -0.7, 1.9, 1e200};
  for (int caso = 0; caso < 60; ++caso) {
    SCOPED_TRACE(caso);
    struct tratto {
      std::int64_t ultimo;
      double k;
      bool curvo;
    };
    std::vector<tratto> ricetta;
    for (std::int64_t j = 2; j < m - 2;) {
      const std::int64_t lungo =
          caso % 3 == 0 ? std::int64_t(g() % 5 + 1) : std::int64_t(g() % 3000 + 1);
      j = std::min(m - 2, j + lungo);
      const bool curvo = g() % 2 == 0;
      ricetta.push_back({j, curvo ? curvature[g() % std::size(curvature)] : 0.0, curvo});
    }
    tracciato t;
    piano_in_memoria f;
    t.crea(m, &f);
    t.punti_iniziali();
    for (const tratto& r : ricetta) t.avanza(r.ultimo, r.k, r.curvo);
    t.completa();

    // The same points one by one, packed as the file lays them out.
    const std::uint64_t meta = byte_meta_piano(m, m - 1);
    std::string atteso(2 * meta, '\0');
    atteso.replace(0, 8, std::string("\x02\0\0\0\x02\0\0\0", 8));
    atteso.replace(meta, 8, std::string("\x02\0\0\0\x02\0\x01\0", 8));
    double x2 = 0, y2 = 0, x1 = 0, y1 = 1;
    std::int64_t j = 2;
    auto metti = [&](std::uint64_t o, double v) {
      atteso[o] = 5;
      const auto u = std::bit_cast<std::uint64_t>(v);
      for (int b = 0; b < 8; ++b)
        atteso[o + 2 + static_cast<std::uint64_t>(b)] = static_cast<char>(u >> (8 * b));
    };
    for (const tratto& r : ricetta) {
      for (; j <= r.ultimo; ++j) {
        const double dx = x1 - x2, dy = y1 - y2;
        const double x = r.curvo ? x1 + (dx + r.k * dy) : x1 + dx;
        const double y = r.curvo ? y1 + (dy - r.k * dx) : y1 + dy;
        metti(offset_punto(j), x);
        metti(meta + offset_punto(j), y);
        x2 = x1;
        y2 = y1;
        x1 = x;
        y1 = y;
      }
    }
    ASSERT_EQ(f.byte.size(), atteso.size());
    if (f.byte != atteso) {
      const auto d = static_cast<std::size_t>(
          std::mismatch(f.byte.begin(), f.byte.end(), atteso.begin()).first - f.byte.begin());
      FAIL() << "first difference at byte " << d << " of " << atteso.size();
    }
  }
}

// A straight stretch of one coordinate, from any two points: the values are
// those of the plain step, one point at a time, to the last bit. The pairs
// are picked so that the steps are sometimes exact and sometimes not: far
// apart in size, of either sign, at zero, among the smallest floats and near
// the largest.
TEST(FileTracciato, DrittoComeIlPassoSemplice) {
  std::mt19937_64 g(1213);
  auto numero = [&g]() {
    switch (g() % 8) {
      case 0:
        return g() % 2 ? 0.0 : -0.0;
      case 1:
        return std::bit_cast<double>(g() % 4096);  // the smallest floats
      case 2:
        return std::ldexp(static_cast<double>(g() % 64) - 32, static_cast<int>(g() % 80) - 20);
      case 3:
        return std::ldexp(1.0, static_cast<int>(g() % 2100) - 1074) * (g() % 2 ? 1 : -1);
      case 4:
        return std::ldexp(static_cast<double>(g() % 1000001), 1000 + static_cast<int>(g() % 4));
      default: {
        const double v =
            std::ldexp(static_cast<double>(g() >> 11), static_cast<int>(g() % 200) - 150);
        return g() % 2 ? v : -v;
      }
    }
  };
  for (int caso = 0; caso < 4000; ++caso) {
    double a2 = numero(), a1 = numero();
    if (g() % 4 == 0) a2 = a1 - numero();  // a difference of its own size, or tiny beside a1
    if (g() % 8 == 0) a2 = std::nextafter(a1, g() % 2 ? 1e308 : -1e308);
    if (g() % 8 == 0) {
      // Steps that stay exact for a few points, up to where the floats grow
      // a bit coarser than the difference.
      const int e = static_cast<int>(g() % 121) - 60;
      const double segno = g() % 2 ? 1.0 : -1.0;
      a1 = segno * std::ldexp(0x1p53 - static_cast<double>(g() % 40), e);
      a2 = a1 - segno * std::ldexp(static_cast<double>(g() % 3 + 1), e);
    }
    if (g() % 16 == 0) {
      // Steps of a large power of two that run past the largest float.
      const int passo = 20 + static_cast<int>(g() % 10);
      const double segno = g() % 2 ? 1.0 : -1.0;
      a1 = segno * std::ldexp(0x1p53 - std::ldexp(static_cast<double>(g() % 2000 + 1), passo), 971);
      a2 = a1 - segno * std::ldexp(1.0, 971 + passo);
    }
    const auto n = static_cast<std::int64_t>(g() % 3000 + 1);
    SCOPED_TRACE(::testing::Message() << std::hexfloat << a2 << " " << a1 << " n " << n);
    std::vector<std::uint8_t> visto(10 * static_cast<std::size_t>(n)), atteso(visto.size());
    double v2 = a2, v1 = a1;
    dritto(v2, v1, n, visto.data());
    double x2 = a2, x1 = a1;
    for (std::int64_t j = 0; j < n; ++j) {
      const double x = x1 + (x1 - x2);
      const auto u = std::bit_cast<std::uint64_t>(x);
      for (std::size_t b = 0; b < 8; ++b)
        atteso[10 * static_cast<std::size_t>(j) + 2 + b] = static_cast<std::uint8_t>(u >> (8 * b));
      x2 = x1;
      x1 = x;
    }
    // Compared as bits: the same NaN, and −0 apart from +0.
    ASSERT_EQ(std::memcmp(visto.data(), atteso.data(), visto.size()), 0);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v2), std::bit_cast<std::uint64_t>(x2));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(v1), std::bit_cast<std::uint64_t>(x1));
  }
}

}  // namespace

// Whatever index reaches the record table, nothing outside it is read or
// written, and nothing throws: an index outside gives an empty record, and
// a write through it leaves every slot and the file as they were.
TEST(TabellaStazioni, IndiceFuoriNonToccaLaTabella) {
  model::tabella_stazioni t;
  t.svuota();
  t[model::voce_treno].valore1 = 7;
  for (int n : {-1, model::numero_voci, 1000}) {
    model::voce_stazione& v = t[n];
    EXPECT_EQ(v, model::voce_stazione{}) << n;
    v.valore1 = 99;
    v.testo = "fuori";
    EXPECT_EQ(t[n], model::voce_stazione{}) << n;
    const model::tabella_stazioni& c = t;
    EXPECT_EQ(c[n], model::voce_stazione{}) << n;
    EXPECT_EQ(t.voce(n), nullptr);
  }
  EXPECT_EQ(t[model::voce_treno].valore1, 7);
  model::tabella_stazioni vuota;
  vuota.svuota();
  vuota[model::voce_treno].valore1 = 7;
  EXPECT_EQ(t.voci, vuota.voci);
}

// Cells handed out one by one or in runs, overlapping, some of them outside
// the table: the run is cut to the table, and the journal puts every cell
// back as it was before the first write, the fills' record kept per cell.
TEST(Percorso, TrattiTagliatiEGiornaleRipristina) {
  model::stato_build s;
  s.celle.crea(9);
  s.registro.dimensiona(9);
  for (std::int64_t i = 0; i <= 9; ++i) s.celle.at(i)->dato1 = static_cast<std::int16_t>(100 + i);
  const std::vector<model::cella> prima = s.celle.celle();

  model::percorso::annullamento g;
  s.celle.annota_in(&g);
  struct {
    std::int64_t a, b;      // the run asked for
    std::int64_t primo, n;  // the cells handed out
  } tratti[] = {{-3, 2, 0, 2},  {4, 7, 4, 3}, {5, 6, 5, 1}, {8, 20, 8, 2},
                {10, 12, 0, 0}, {6, 6, 0, 0}, {3, 1, 0, 0}};
  std::uint8_t v = 1;
  for (const auto& t : tratti) {
    const std::span<model::cella> c = s.celle.tratto(t.a, t.b);
    ASSERT_EQ(static_cast<std::int64_t>(c.size()), t.n) << t.a << ".." << t.b;
    if (c.empty()) continue;
    EXPECT_EQ(s.celle.indice(c.front()), t.primo);
    for (model::cella& x : c) x.velocita = v;
    if (model::cella* x = s.celle.at(t.primo)) x->dato1 = -1;
    ++v;
  }
  model::riempi_celle(s, &model::cella::aderenza, 9,
                      model::registro_diagnostiche::riempimento::aderenza, 7, 15, 42);
  s.celle.annota_in(nullptr);
  EXPECT_EQ(s.celle.at(5)->velocita, 3);
  EXPECT_EQ(s.celle.at(9)->aderenza, 9);
  EXPECT_EQ(s.registro.riempita_da(model::registro_diagnostiche::riempimento::aderenza, 6),
            std::nullopt);
  EXPECT_EQ(s.registro.riempita_da(model::registro_diagnostiche::riempimento::aderenza, 7), 42u);
  EXPECT_EQ(s.registro.riempita_da(model::registro_diagnostiche::riempimento::aderenza, 9), 42u);
  EXPECT_EQ(s.registro.riempita_da(model::registro_diagnostiche::riempimento::aderenza, 10),
            std::nullopt);
  s.celle.ripristina(g);
  EXPECT_EQ(s.celle.celle(), prima);
}

// The record of which row each cell holds the value of, against a word per
// cell: fills in the build's order (each after the last), fills that reach
// back over earlier ones, runs with no row, runs cut at cell 0.
// The notes of a diagnostic, kept in one block, read back as they were
// added: with and without a place, empty, long, and a text taken from the
// notes themselves (the block grows under it).
TEST(Registro, NoteRilette) {
  note_diagnostica note;
  EXPECT_TRUE(note.empty());
  EXPECT_EQ(note.begin(), note.end());
  const std::string lungo(70000, 'x');
  const std::vector<nota_diagnostica> attese = {
      {false, "cell 12 was taken by this row", testo_sorgente::linea, {40, 52}},
      {true, "did you mean 'stazione'?", testo_sorgente::nessuno, {}},
      {false, "", testo_sorgente::treno, {0, 0}},
      {true, lungo, testo_sorgente::nessuno, {}},
  };
  for (const auto& n : attese) note.push_back(n);
  // The first note's text, copied from the block while it grows.
  note.push_back(*note.begin());
  std::vector<nota_diagnostica> lette(note.begin(), note.end());
  ASSERT_EQ(lette.size(), attese.size() + 1);
  EXPECT_EQ(note.size(), attese.size() + 1);
  for (std::size_t i = 0; i <= attese.size(); ++i) {
    const nota_diagnostica& a = attese[i == attese.size() ? 0 : i];
    EXPECT_EQ(lette[i].aiuto, a.aiuto) << i;
    EXPECT_EQ(lette[i].testo, a.testo) << i;
    EXPECT_EQ(lette[i].dove, a.dove) << i;
    if (a.dove != testo_sorgente::nessuno) {
      EXPECT_EQ(lette[i].item.inizio, a.item.inizio) << i;
      EXPECT_EQ(lette[i].item.fine, a.item.fine) << i;
    }
  }
  // A copy holds its own texts.
  note_diagnostica copia = note;
  note = {};
  EXPECT_EQ((*copia.begin()).testo, "cell 12 was taken by this row");
}

TEST(Registro, RiempiteComeUnaParolaPerCella) {
  using riempimento = model::registro_diagnostiche::riempimento;
  constexpr std::int64_t celle = 64;
  std::mt19937 gen(7);
  for (int prova = 0; prova < 400; ++prova) {
    model::registro_diagnostiche r;
    std::vector<std::optional<std::size_t>> atteso(celle);
    const bool in_ordine = prova % 2 == 0;
    std::int64_t a = std::uniform_int_distribution<std::int64_t>(-3, 5)(gen);
    for (int k = 0; k < 12; ++k) {
      if (!in_ordine || k == 9) a = std::uniform_int_distribution<std::int64_t>(-3, celle - 2)(gen);
      const std::int64_t b =
          std::min(celle, a + std::uniform_int_distribution<std::int64_t>(0, 9)(gen));
      const std::size_t scelta = std::uniform_int_distribution<std::size_t>(0, 3)(gen);
      const std::optional<std::size_t> riga =
          scelta == 0 ? std::nullopt : std::optional<std::size_t>(scelta == 1 ? 11 : 20 * k);
      r.riempite(riempimento::velocita, a, b, riga);
      for (std::int64_t c = std::max<std::int64_t>(a, 0); c < b; ++c)
        atteso[static_cast<std::size_t>(c)] = riga;
      a = b;
    }
    // Asked one by one, in order with a cursor, and back and forth with one.
    std::size_t avanti = 0, qua_e_la = 0;
    for (std::int64_t c = -2; c < celle + 2; ++c) {
      const auto voluto = c >= 0 && c < celle ? atteso[static_cast<std::size_t>(c)] : std::nullopt;
      ASSERT_EQ(r.riempita_da(riempimento::velocita, c), voluto)
          << "prova " << prova << ", cella " << c;
      ASSERT_EQ(r.riempita_da(riempimento::velocita, c, avanti), voluto)
          << "prova " << prova << ", cella " << c;
      ASSERT_EQ(r.riempita_da(riempimento::aderenza, c), std::nullopt);
      const std::int64_t d = std::uniform_int_distribution<std::int64_t>(-2, celle + 1)(gen);
      const auto voluto_d =
          d >= 0 && d < celle ? atteso[static_cast<std::size_t>(d)] : std::nullopt;
      ASSERT_EQ(r.riempita_da(riempimento::velocita, d, qua_e_la), voluto_d)
          << "prova " << prova << ", cella " << d;
    }
  }
}

// Each packed cell value read back by its own reading, and the packings that
// keep only the low bits or refuse a value that does not fit.
TEST(ValoriCella, ImpaccaERilegge) {
  model::cella c;
  c.dato1 = model::impacca_coppia(4, 2);
  c.dato2 = model::impacca_coppia(1, 1);
  c.dato3 = model::impacca_coppia(0, 0);
  c.dato4 = model::impacca_aspetto(8, 2, 1);
  model::segnale g = model::spacchetta_segnale(c);
  EXPECT_EQ(g.s[0], 4);
  EXPECT_EQ(g.d[0], 2);
  EXPECT_EQ(g.s[1], 1);
  EXPECT_EQ(g.d[1], 1);
  EXPECT_EQ(g.rapp, 8);
  EXPECT_EQ(g.sx, 2);
  EXPECT_EQ(g.dx, 1);
  EXPECT_EQ(model::impacca_coppia(65536 + 3, 1), 31);  // the low 16 bits of each number

  struct {
    std::int64_t sinistra, destra;
    bool entra;
    int letta_sinistra, letta_destra;
  } cartelli[] = {{60, 30, true, 60, 30},
                  {100, 0, true, 100, 0},
                  {2000, 0, false, 0, 0},
                  {-1638, 0, true, -1638, 0}};
  for (const auto& k : cartelli) {
    std::int16_t v = 0;
    ASSERT_EQ(model::impacca_velocita_cartello(k.sinistra, k.destra, v), k.entra) << k.sinistra;
    if (!k.entra) continue;
    EXPECT_EQ(model::spacchetta_velocita_cartello(v).sinistra, k.letta_sinistra);
    EXPECT_EQ(model::spacchetta_velocita_cartello(v).destra, k.letta_destra);
  }
  auto s = model::spacchetta_strisce(model::impacca_strisce(3, 2));
  EXPECT_EQ(s.sinistra, 3);
  EXPECT_EQ(s.destra, 2);

  std::uint8_t b = 7;
  EXPECT_TRUE(model::impacca_limite(152, b));  // R(30.4)
  c.velocita = b;
  EXPECT_EQ(model::kmh(c), 150);
  EXPECT_FALSE(model::impacca_limite(1278, b));  // R(255.6) does not fit
  EXPECT_FALSE(model::impacca_limite(-3, b));    // R(-0.6) is -1
  EXPECT_EQ(b, 30);                              // a refused limit stores nothing
  c.pendenza = model::impacca_pendenza(-12);
  EXPECT_EQ(model::pendenza(c), -12);
  EXPECT_EQ(model::impacca_pendenza(200), 44);  // 300 keeps its low 8 bits
}
