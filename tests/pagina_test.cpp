// The page's analysis: one check of a pair of texts gives the very document
// `check --json` prints and the very package `compile` writes, and the
// quick fixes and positions the page applies in its editor.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "lsp/esportata.hpp"
#include "support/fixture.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
const fs::path dati = SB_TESTDATA;

struct caso_pagina {
  const char* cartella;  // under tests/data, with linea.txt and corsa.txt
};

class Pagina : public testing::TestWithParam<caso_pagina> {};

// Both documents read as JSON values (the page parses what it is given).
TEST_P(Pagina, ComeCheckECompile) {
  const fs::path d = dati / GetParam().cartella;
  prova::cartella_temporanea tmp;
  tool::richiesta_analisi r;
  r.nome_linea = (d / "linea.txt").string();
  r.nome_treno = (d / "corsa.txt").string();
  r.linea = prova::leggi_file(r.nome_linea);
  r.treno = prova::leggi_file(r.nome_treno);
  r.pacchetto = true;
  r.anteprima = "run";
  r.struttura = true;
  auto sistema = platform::file_system_nativo();
  const tool::analisi_pagina a =
      tool::analizza_pagina(r, *sistema, (tmp.path() / "lavoro").string());
  const json doc = json::parse(a.documento);

  std::string out;
  const int uscita_check = prova::esegui(
      SB_TOOL_PATH, {"check", "--line", r.nome_linea, "--run", r.nome_treno, "--json"}, &out);
  EXPECT_EQ(doc["check"], json::parse(out));
  EXPECT_EQ(a.uscita_check, uscita_check);

  const fs::path pacchetto = tmp.path() / "nativo";
  const int uscita = prova::esegui(SB_TOOL_PATH,
                                   {"compile", "--line", r.nome_linea, "--run", r.nome_treno,
                                    "--out", pacchetto.string(), "--json"},
                                   &out);
  const json nativo = json::parse(out);
  EXPECT_EQ(doc["compile"]["status"], uscita);
  EXPECT_EQ(doc["compile"]["document"]["codice_errore"], nativo["codice_errore"]);
  EXPECT_EQ(doc["compile"]["document"]["written"], nativo["written"]);
  ASSERT_EQ(doc["compile"]["files"].size(), nativo["written"].size());
  for (const json& f : doc["compile"]["files"]) {
    const std::string nome = f["name"].get<std::string>();
    EXPECT_EQ(f["base64"].get<std::string>(), tool::base64(prova::leggi_file(pacchetto / nome)))
        << nome;
  }
  // The texts and the package are gone from the work folder once read.
  for (const auto& e : fs::recursive_directory_iterator(tmp.path() / "lavoro")) {
    EXPECT_TRUE(e.is_directory() || e.path().filename().string().front() == '.') << e.path();
  }
  EXPECT_TRUE(doc["preview"].is_object());
  EXPECT_TRUE(doc["line"]["outline"].is_array());
  EXPECT_TRUE(doc["run"]["outline"].is_array());
}

INSTANTIATE_TEST_SUITE_P(Casi, Pagina,
                         testing::Values(caso_pagina{"check/quattro_errori"},
                                         caso_pagina{"check/testi_scambiati"},
                                         caso_pagina{"check/linea_oltre_e_corsa"},
                                         caso_pagina{"compile/righe_solo_lf"},
                                         caso_pagina{"compile/linea_oltre_la_tabella"}),
                         [](const auto& i) {
                           std::string n = i.param.cartella;
                           for (char& c : n)
                             if (c == '/') c = '_';
                           return n;
                         });

// A quick fix is given at the diagnostic's own line and column of the text
// it belongs to, and the text it makes checks clean of that diagnostic.
TEST(Pagina, CorrezioneAlSuoPosto) {
  tool::richiesta_analisi r;
  r.linea = prova::linea_minima(5000);
  r.treno = prova::treno_minimo({"[segnali]", "segnalle, 100"});
  auto sistema = platform::file_system_nativo();
  const json doc = json::parse(tool::analizza_pagina(r, *sistema, "").documento);
  // Neither picture nor outline unless asked for.
  EXPECT_TRUE(doc["preview"].is_null());
  EXPECT_FALSE(doc["run"].contains("outline"));
  const json& fixes = doc["run"]["fixes"];
  ASSERT_EQ(fixes.size(), 1u) << doc["run"].dump();
  EXPECT_TRUE(doc["line"]["fixes"].empty());
  const json& f = fixes[0];
  EXPECT_EQ(f["newText"], "segnale");
  const json& diag = doc["run"]["diagnostics"][f["diagnostic"].get<std::size_t>()];
  EXPECT_EQ(diag["range"], f["range"]);
  EXPECT_EQ(f["range"]["start"], json({{"line", 2}, {"character", 0}}));

  r.treno = prova::treno_minimo({"[segnali]", "segnale, 100"});
  const json dopo = json::parse(tool::analizza_pagina(r, *sistema, "").documento);
  EXPECT_TRUE(dopo["run"]["fixes"].empty());
  for (const json& d : dopo["run"]["diagnostics"]) EXPECT_NE(d.value("code", ""), diag["code"]);
}

// A work folder that cannot be made: compile's status and document of a run
// that could not start, and no package.
TEST(Pagina, CartellaDiLavoroImpossibile) {
  prova::cartella_temporanea tmp;
  prova::scrivi_file(tmp.path() / "file", "x");
  tool::richiesta_analisi r;
  r.linea = prova::linea_minima(5000);
  r.treno = prova::treno_minimo();
  r.pacchetto = true;
  auto sistema = platform::file_system_nativo();
  const json doc = json::parse(
      tool::analizza_pagina(r, *sistema, (tmp.path() / "file" / "lavoro").string()).documento);
  EXPECT_EQ(doc["compile"]["status"], build::uscita_errore_file);
  EXPECT_TRUE(doc["compile"]["document"]["error"].contains("reason")) << doc["compile"].dump();
  EXPECT_TRUE(doc["compile"]["files"].empty());
  EXPECT_EQ(doc["check"]["errors"], 0);
}

TEST(Pagina, Base64) {
  const std::pair<std::string, std::string> casi[] = {{"", ""},
                                                      {"f", "Zg=="},
                                                      {"fo", "Zm8="},
                                                      {"foo", "Zm9v"},
                                                      {"foob", "Zm9vYg=="},
                                                      {"fooba", "Zm9vYmE="},
                                                      {"foobar", "Zm9vYmFy"},
                                                      {std::string("\xff\x00\x80", 3), "/wCA"}};
  for (const auto& [in, atteso] : casi) EXPECT_EQ(tool::base64(in), atteso) << in;
}

}  // namespace
