// What scenario-tool tells an author, pinned in golden files. Each folder of
// tests/data/compile is one broken scenario: linea.txt and corsa.txt (either
// may be missing, on purpose), and the expected report of `compile` (exit
// status and stderr in compile.txt, --json in compile.json). A new case is a
// new folder; SB_UPDATE_GOLDEN=1 writes the golden files anew after a
// deliberate change, to be read in the diff.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "checks/diagnostica.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path casi_dati = fs::path(SB_TESTDATA) / "compile";

class Diagnostica : public testing::TestWithParam<std::string> {};

TEST_P(Diagnostica, MessaggiComeAttesi) {
  const fs::path d = casi_dati / GetParam();
  prova::cartella_temporanea out;
  // Run from the case's folder so the messages name the texts as the author typed them.
  std::vector<std::string> args = {"compile",   "--line", "linea.txt", "--run",
                                   "corsa.txt", "--out",  out.str()};
  std::string so, se;
  int u = prova::esegui(SB_TOOL_PATH, args, &so, &se, d.string());
  prova::confronta_golden(d / "compile.txt", "exit " + std::to_string(u) + "\n" + se);
  args.push_back("--json");
  prova::cartella_temporanea out2;
  args[6] = out2.str();
  // The same outcome with --json, told on stdout.
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, &so, &se, d.string()), u) << se;
  prova::confronta_golden(d / "compile.json", so);
}

INSTANTIATE_TEST_SUITE_P(Casi, Diagnostica, testing::ValuesIn(prova::sottocartelle(casi_dati)),
                         [](const auto& i) { return i.param; });

TEST(ProgressivaKm, DaiRiferimenti) {
  model::tabella_stazioni t;
  t[81] = {};
  t[81].valore1 = 104250, t[81].valore2 = 100, t[81].valore3 = 1;
  t[82].valore1 = 0, t[82].valore2 = -2000;
  t[83].valore1 = 0, t[83].valore2 = 100, t[83].valore3 = 1;
  EXPECT_EQ(checks::progressiva_km(t, 98500), "96+500");
  EXPECT_EQ(checks::progressiva_km(t, 800), "-1+200");
  EXPECT_EQ(checks::progressiva_km(t, 104500), "0+250");
  model::tabella_stazioni vuota;
  EXPECT_EQ(checks::progressiva_km(vuota, 800), std::nullopt);
}

}  // namespace
