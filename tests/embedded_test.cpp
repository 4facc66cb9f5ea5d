// The scenario the builder carries: its two texts and three documents as
// written, and what the texts' compilation leaves in the tables and the files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <span>
#include <string_view>

#include "model/file_binari.hpp"
#include "placement/placement.hpp"
#include "reader/testo.hpp"
#include "scenario/scenario.hpp"
#include "support/fixture.hpp"

namespace {

// The two scenario texts and the three driver documents, byte for byte as
// the builder writes them (Windows-1252, CR LF), against the files kept in
// tests/data/incorporati; SB_UPDATE_GOLDEN=1 writes them anew after an
// intended edit of the tables.
TEST(TestiIncorporati, ComeScrittiByteIdentici) {
  // Each case pairs a golden file name with the table of lines it is composed from: two texts and
  // three documents, five tables in all.
  const struct {
    const char* file;
    std::span<const std::string_view> tabella;
  } casi[] = {
      {"linea.txt", scenario::tabella_linea()},
      {"corsa.txt", scenario::tabella_treno()},
      {"scheda_treno.txt", scenario::tabella_scheda()},
      {"rallentamenti.txt", scenario::tabella_rallentamenti()},
      {"note.txt", scenario::tabella_note()},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.file);
    // The composed bytes are what the golden files hold, not the table. A change in how lines are
    // joined fails here even when every line is the same.
    const std::string byte = reader::componi_righe(c.tabella);
    EXPECT_EQ(byte.find("riferimento fine del file"), std::string::npos)
        << "the end marker is not written";
    prova::confronta_golden(std::filesystem::path(SB_TESTDATA) / "incorporati" / c.file, byte);
  }
}

TEST(ScenarioIncorporato, CompilaSenzaCodici) {
  const auto& c = prova::embedded();
  // Compilation must end with no error code and no stop. Both scenario texts must also be deleted
  // once compiled.
  EXPECT_EQ(c.s.codice_errore, 0);
  EXPECT_EQ(c.fermo, 0);
  EXPECT_TRUE(c.testi.linea.cancellato);
  EXPECT_TRUE(c.testi.treno.cancellato);
}

TEST(ScenarioIncorporato, DatiGenerali) {
  const auto& t = prova::embedded().s.tabella;
  EXPECT_EQ(t[84].valore2, 105500);
  EXPECT_EQ(t[84].valore1, 100);
  EXPECT_EQ(t[84].valore3, 6);
  EXPECT_EQ(std::vector<int>({t[85].valore1, t[85].valore2, t[85].valore3}),
            std::vector<int>({0, 16500, 1}));
  EXPECT_EQ(std::vector<int>({t[86].valore1, t[86].valore2, t[86].valore3}),
            std::vector<int>({500, 104250, 4}));
  EXPECT_EQ(std::vector<int>({t[81].valore1, t[81].valore2, t[81].valore3}),
            std::vector<int>({104250, 100, 1}));
  EXPECT_EQ(std::vector<int>({t[82].valore1, t[82].valore2, t[82].valore3}),
            std::vector<int>({0, -2000, 0}));
  EXPECT_EQ(std::vector<int>({t[83].valore1, t[83].valore2, t[83].valore3}),
            std::vector<int>({0, 100, 1}));
  EXPECT_EQ(std::vector<int>({t[86].intero1, t[86].intero3, t[86].intero4, t[86].intero5}),
            std::vector<int>({100, 12, 29, 30}));
  // The name keeps its trailing space, and the package file names in the export tests carry it, as
  // in LORVENA-CASTIRO _R47093.sim.
  EXPECT_EQ(t[85].testo, "LORVENA-CASTIRO ");
  EXPECT_EQ(t[86].testo, "R47093");
  EXPECT_EQ(t[85].intero1, 610);
  // This is compared with what placement computes from the same compiled scenario, not with a
  // literal, so the two must agree.
  EXPECT_EQ(t[85].orario, placement::codice_gara_st(prova::embedded().s));
}

TEST(ScenarioIncorporato, Piano) {
  const auto& p = prova::embedded().piano;
  ASSERT_EQ(p.M(), 112500);
  // Points 2 to 500 lie on x = 0 with y equal to the index, a straight start at one unit per
  // point. ASSERT stops at the first bad point instead of reporting hundreds.
  for (int j = 2; j <= 500; ++j) {
    ASSERT_EQ(p.x(j), 0.0) << j;
    ASSERT_EQ(p.y(j), j) << j;
  }
  // From point 501 the line leaves the axis: x is -0.0004, then -0.0012 at 502, where y falls just
  // short of 502.
  EXPECT_DOUBLE_EQ(p.x(501), -0.0004);
  EXPECT_DOUBLE_EQ(p.y(501), 501);
  EXPECT_DOUBLE_EQ(p.x(502), -0.0012);
  EXPECT_NEAR(p.y(502), 501.99999984, 1e-8);
  auto vicino = [&](std::int64_t j, double x, double y, double tol) {
    EXPECT_NEAR(p.x(j), x, tol) << j;
    EXPECT_NEAR(p.y(j), y, tol) << j;
  };
  vicino(1450, 154.085, 1415.988, 0.0005);
  vicino(105500, 42717.90, 82166.24, 0.005);
  vicino(112498, 42841.38, 89228.86, 0.005);
  EXPECT_EQ(p.valore(112499, 0).tipo, model::tipo_valore::vuoto);
  EXPECT_EQ(p.valore(112500, 1).tipo, model::tipo_valore::vuoto);
  // Near the end, consecutive points are about 1.0156 apart, not the unit spacing of the straight
  // start.
  double passo = std::hypot(p.x(112498) - p.x(112497), p.y(112498) - p.y(112497));
  EXPECT_NEAR(passo, 1.0156, 0.00005);
}

TEST(ScenarioIncorporato, CelleDellaLinea) {
  const auto& c = prova::embedded().s.celle;
  ASSERT_EQ(c.D(), 2250);
  // Cells 933 to 1032, a run of 100, are all marked montagna.
  for (int i = 933; i <= 1032; ++i) EXPECT_EQ(c.at(i)->montagna, 1) << i;
  EXPECT_EQ(c.at(17)->elemento, 6);
  EXPECT_EQ(std::vector<int>({c.at(17)->dato1, c.at(17)->dato2, c.at(17)->dato3, c.at(17)->dato4}),
            std::vector<int>({600, 600, 600, 0}));
  EXPECT_EQ(std::vector<int>({c.at(70)->dato1, c.at(70)->dato2, c.at(70)->dato3, c.at(70)->dato4}),
            std::vector<int>({2828, 3131, 3131, 22}));
  EXPECT_EQ(c.at(1345)->elemento, 6);
  EXPECT_EQ(c.at(1867)->elemento, 6);
  // Cells 930, 933 and 1040 carry element 14, with dato1 counting down 80, 79, 78 in that order.
  int cartello = 80;
  for (int i : {930, 933, 1040}) {
    EXPECT_EQ(c.at(i)->elemento, 14) << i;
    EXPECT_EQ(c.at(i)->dato1, cartello--) << i;
  }
  const auto& t = prova::embedded().s.tabella;
  EXPECT_EQ(t[80].testo, "(PONTE  )(DORA   )(RIPARIA)");
  EXPECT_FALSE(t[66].testo.empty());
  EXPECT_TRUE(t[65].testo.empty());
  // The last three cells have zero gradient and speed. The 188 cells before them, 2060 to 2247,
  // all have speed 6.
  for (int i = 2248; i <= 2250; ++i) {
    EXPECT_EQ(c.at(i)->pendenza, 0) << i;
    EXPECT_EQ(c.at(i)->velocita, 0) << i;
  }
  for (int i = 2060; i <= 2247; ++i) EXPECT_EQ(c.at(i)->velocita, 6) << i;
}

TEST(ScenarioIncorporato, CelleDellaCorsa) {
  const auto& c = prova::embedded().s.celle;
  ASSERT_EQ(c.D(), 2250);
  // dati gives a cell's element followed by its four data values, the layout the checks below
  // compare.
  auto dati = [&](int i) {
    const auto* z = c.at(i);
    return std::vector<int>({z->elemento, z->dato1, z->dato2, z->dato3, z->dato4});
  };
  EXPECT_EQ(dati(19), std::vector<int>({1, 50, 60, 0, 13}));
  EXPECT_EQ(dati(61), std::vector<int>({1, 42, 11, 0, 8}));
  // preavviso rises by one on every second cell going back from 59: 81 at 59, up to 84 at 53.
  EXPECT_EQ(std::vector<int>({c.at(59)->preavviso, c.at(57)->preavviso, c.at(55)->preavviso,
                              c.at(53)->preavviso}),
            std::vector<int>({81, 82, 83, 84}));
  EXPECT_EQ(dati(1994), std::vector<int>({2, 50, 45, 1, 0}));
  EXPECT_EQ(dati(1971), std::vector<int>({3, 50, 45, 1, 0}));
  EXPECT_EQ(c.at(1947)->elemento, 4);
  // Cells 1946 down to 1943 hold element 5 with both values n+1: 1 at 1946, 2 at 1945, up to 4 at
  // 1943.
  for (int n = 0; n < 4; ++n) EXPECT_EQ(dati(1946 - n), std::vector<int>({5, n + 1, n + 1, 0, 0}));
  EXPECT_EQ(dati(7)[0], 10);
  EXPECT_EQ(dati(7)[1], 1);
  EXPECT_EQ(dati(189)[1], 5);
  EXPECT_EQ(dati(12), std::vector<int>({12, 280, 0, 0, 0}));
  EXPECT_EQ(c.at(1)->dato1, 5121);
  EXPECT_EQ(c.at(1)->dato2, placement::codice_gara_og(prova::embedded().s));
  const auto& t = prova::embedded().s.tabella;
  EXPECT_EQ(t[1].valore1, -400);
  EXPECT_EQ(t[1].valore2, 400);
  // 12 * 3600 + 30 * 60 is 45000. t[5] at 45660 is 660 seconds, eleven minutes, later.
  EXPECT_EQ(t[1].orario, 12 * 3600 + 30 * 60);
  EXPECT_EQ(t[5].testo, "COLLEGNO");
  EXPECT_EQ(t[5].orario, 45660);
}

TEST(ScenarioIncorporato, FileScritti) {
  const auto& s = prova::embedded().s;
  ASSERT_EQ(s.celle.D(), 2250);
  model::scrittore_memoria celle;
  model::scrivi_celle(s.celle, celle);
  celle.svuota();
  // The cell bytes are 15 per entry for D() + 1 = 2251 entries, one more than the cells.
  EXPECT_EQ(celle.dati.size(), 15u * 2251);
  // The plan file is 20 bytes per point for M() = 112500 points, less 36.
  EXPECT_EQ(prova::embedded().file_piano.byte.size(), 20u * 112500 - 36);
  // Offset 915 is 15 * 61, the start of entry 61, whose cell CelleDellaCorsa also checks. Offset
  // 16 is one byte into entry 1.
  EXPECT_EQ(celle.dati.substr(915, 5), std::string("\x01\x2A\x00\x0B\x00", 5));
  EXPECT_EQ(celle.dati.substr(16, 2), std::string("\x01\x14", 2));
}

}  // namespace
