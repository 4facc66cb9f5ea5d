// The edits that answer diagnostics: which of them `check --fix` makes,
// the unified diff `--dry-run` prints, and the texts as `--fix` leaves them
// (their Windows-1252 bytes and mixed line ends kept, a clean text untouched).
#include "checks/correzioni.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "build/pacco.hpp"
#include "support/fixture.hpp"
#include "tool/correggi.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path dati = SB_TESTDATA;

model::diagnostica con_aiuto(std::size_t da, std::size_t a, std::string aiuto) {
  model::diagnostica d;
  d.codice = model::w_non_numero;
  d.grav = model::gravita::avviso;
  d.testo = model::testo_sorgente::treno;
  d.item = {da, a};
  d.riga = {da, a};
  d.note.push_back({true, std::move(aiuto), model::testo_sorgente::nessuno, {}});
  return d;
}

// Two different edits of one item are neither made; the same edit proposed
// twice is made once; a diagnostic that follows from another gets none.
TEST(Correzioni, SoloQuelleSicure) {
  const std::string testo = "velocita, 10.5, 3\r\naderenza, 0, 9.4\r\nvelocita, 7.6, 3\r\n";
  checks::esito_controllo e;
  e.diagnostiche.push_back(con_aiuto(10, 14, "did you mean 10?"));
  e.diagnostiche.push_back(con_aiuto(10, 14, "did you mean 11?"));
  e.diagnostiche.push_back(con_aiuto(32, 35, "did you mean 9?"));
  e.diagnostiche.push_back(con_aiuto(32, 35, "did you mean 9?"));
  model::diagnostica seguito = con_aiuto(47, 50, "did you mean 8?");
  seguito.causa = model::diagnostica::causa_diagnostica{
      model::testo_sorgente::treno, {0, 8}, model::w_separatore, 0};
  e.diagnostiche.push_back(seguito);
  // One of the line description is not one of the train run's.
  model::diagnostica altra = con_aiuto(0, 8, "did you mean 'velocita'?");
  altra.testo = model::testo_sorgente::linea;
  e.diagnostiche.push_back(altra);

  const auto k = checks::correzioni_sicure(e, model::testo_sorgente::treno, testo);
  ASSERT_EQ(k.size(), 1u);
  EXPECT_EQ(checks::applica_correzioni(testo, k),
            "velocita, 10.5, 3\r\naderenza, 0, 9\r\nvelocita, 7.6, 3\r\n");
}

// An inserted line takes the line end of the line it goes before, in a text
// of mixed line ends.
TEST(Correzioni, RigaInseritaConLaFineDellaSua) {
  const struct {
    const char* nome;
    std::string testo, atteso;
  } casi[] = {
      {"lf", "x\r\nsegnale, 1\nfine\r\n", "x\r\n[generale]\nsegnale, 1\nfine\r\n"},
      {"crlf", "x\nsegnale, 1\r\nfine\n", "x\n[generale]\r\nsegnale, 1\r\nfine\n"},
      {"ultima_senza", "x\nsegnale, 1", "x\n[generale]\nsegnale, 1"},
  };
  for (const auto& c : casi) {
    const std::size_t a = c.testo.find("segnale");
    model::diagnostica d = con_aiuto(a, a + 7, "add a line \"[generale]\" before the first row");
    d.codice = model::w_treno_senza_generale;
    const auto k = checks::correzione_di(d, c.testo);
    ASSERT_TRUE(k) << c.nome;
    EXPECT_EQ(checks::applica_correzioni(c.testo, {*k}), c.atteso) << c.nome;
  }
}

// The diff: three lines of context, the lines' bytes as they are (CR kept),
// far edits in hunks of their own numbered as the text after the earlier
// ones, the last line without its line end said so.
TEST(Correzioni, DiffUnificato) {
  std::string testo;
  for (int i = 1; i <= 12; ++i) testo += "riga " + std::to_string(i) + (i % 2 ? "\r\n" : "\n");
  testo += "ultima";
  const std::size_t r2 = testo.find("riga 2"), r12 = testo.find("ultima");
  const std::vector<checks::correzione> k = {
      {"", r2, r2, "nuova\n"},
      {"", r2 + 5, r2 + 6, "due"},
      {"", r12, r12 + 6, "fine"},
  };
  EXPECT_EQ(tool::diff_unificato("corsa.txt", testo, k),
            "--- a/corsa.txt\n+++ b/corsa.txt\n"
            "@@ -1,5 +1,6 @@\n"
            " riga 1\r\n"
            "-riga 2\n"
            "+nuova\n"
            "+riga due\n"
            " riga 3\r\n"
            " riga 4\n"
            " riga 5\r\n"
            "@@ -10,4 +11,4 @@\n"
            " riga 10\n"
            " riga 11\r\n"
            " riga 12\n"
            "-ultima\n"
            "\\ No newline at end of file\n"
            "+fine\n"
            "\\ No newline at end of file\n");
  EXPECT_EQ(tool::diff_unificato("corsa.txt", testo, {}), "");
}

// A train run with three mistakes an edit answers, in a text of CR LF and LF
// lines with a Windows-1252 byte: --dry-run prints the diff and writes
// nothing; --fix makes exactly those edits, says so, and the texts as fixed
// check clean; a clean text is never written.
TEST(CheckFix, CorreggeInPostoETieneIByte) {
  prova::cartella_temporanea d;
  const std::string linea = prova::leggi_file(dati / "piccola_linea.txt");
  const std::string corsa =
      "Una corsa breve, citt\xE0 e monti.\r\n"
      "[generale]\r\n"
      "numero vetture,    4\n"
      "velocita,   0,    60\r\n"
      "aderenza,   0,    100\n"
      "aderenza,   2000,    90.4\r\n"
      "stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, INIZIO\r\n"
      "stazione,   4000, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, FINE\r\n"
      "segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\n"
      "segnalle,   2500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\r\n"
      "aderenza,   3000,   300\r\n"
      "[fine]";
  prova::scrivi_file(d.path() / "linea.txt", linea);
  prova::scrivi_file(d.path() / "corsa.txt", corsa);
  const std::vector<std::string> args = {"check", "--line",    "linea.txt",
                                         "--run", "corsa.txt", "--fix"};
  std::string so, se;

  std::vector<std::string> prova_args = args;
  prova_args.push_back("--dry-run");
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, prova_args, &so, &se, d.str()), 0) << se;
  EXPECT_EQ(so,
            "--- a/corsa.txt\n+++ b/corsa.txt\n"
            "@@ -3,10 +3,10 @@\n"
            " numero vetture,    4\n"
            " velocita,   0,    60\r\n"
            " aderenza,   0,    100\n"
            "-aderenza,   2000,    90.4\r\n"
            "+aderenza,   2000,    90\r\n"
            " stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, INIZIO\r\n"
            " stazione,   4000, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  8,10, 0, FINE\r\n"
            " segnale,   1500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\n"
            "-segnalle,   2500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\r\n"
            "-aderenza,   3000,   300\r\n"
            "+segnale,   2500,   1, 5, 6,  0, 1,    0,  0,0,0, 0\r\n"
            "+aderenza,   3000,   255\r\n"
            " [fine]\n"
            "\\ No newline at end of file\n");
  EXPECT_NE(se.find("corsa.txt:10:1: would fix: Replace with 'segnale'\n"), std::string::npos)
      << se;
  EXPECT_NE(se.find("nothing written; the texts as fixed would give 0 errors, 0 warnings"),
            std::string::npos)
      << se;
  EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), corsa);

  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, &so, &se, d.str()), 0) << se;
  EXPECT_EQ(so, "");
  EXPECT_NE(se.find("corsa.txt:6:22: fixed: Replace with '90'\n"), std::string::npos) << se;
  EXPECT_NE(se.find("corsa.txt:11:21: fixed: Set to 255, the largest value the field holds\n"),
            std::string::npos)
      << se;
  EXPECT_NE(se.find("no errors and no warnings"), std::string::npos) << se;
  std::string atteso = corsa;
  atteso.replace(atteso.find("90.4"), 4, "90");
  atteso.replace(atteso.find("segnalle"), 8, "segnale");
  atteso.replace(atteso.find("300\r\n"), 3, "255");
  EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), atteso);
  EXPECT_EQ(prova::leggi_file(d.path() / "linea.txt"), linea);

  // Clean now: nothing to fix, nothing written, and no file left beside.
  const auto prima = fs::last_write_time(d.path() / "corsa.txt");
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, &so, &se, d.str()), 0) << se;
  EXPECT_NE(se.find("nothing to fix"), std::string::npos) << se;
  EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), atteso);
  EXPECT_EQ(fs::last_write_time(d.path() / "corsa.txt"), prima);
  std::size_t file = 0;
  for ([[maybe_unused]] const auto& x : fs::directory_iterator(d.path())) ++file;
  EXPECT_EQ(file, 2u);
}

// check --json carries each edit where a program can make it; --fix with
// --json adds what it made; --dry-run goes with --fix and not with --json,
// and --fix wants two files.
TEST(CheckFix, ModificheInJson) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "linea.txt", prova::leggi_file(dati / "piccola_linea.txt"));
  std::string corsa = prova::leggi_file(dati / "piccola_corsa.txt");
  corsa.replace(corsa.find("segnale"), 7, "segnalle");
  prova::scrivi_file(d.path() / "corsa.txt", corsa);
  std::string so, se;
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt", "--json"},
                    &so, &se, d.str()),
      1);
  const nlohmann::json modifica = {{"file", "corsa.txt"},
                                   {"line", 8},
                                   {"column", 1},
                                   {"end_column", 9},
                                   {"replacement", "segnale"}};
  nlohmann::json j = nlohmann::json::parse(so);
  ASSERT_EQ(j["diagnostics"].size(), 1u) << so;
  EXPECT_EQ(j["diagnostics"][0]["fixes"], nlohmann::json::array({modifica})) << so;
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"check", "--line", "linea.txt", "--run", "corsa.txt", "--json", "--fix"},
                          &so, &se, d.str()),
            0);
  j = nlohmann::json::parse(so);
  EXPECT_EQ(j["fixed"], nlohmann::json::array({modifica})) << so;
  EXPECT_EQ(j["diagnostics"], nlohmann::json::array()) << so;
  for (const std::vector<std::string>& a :
       {std::vector<std::string>{"--dry-run"},
        std::vector<std::string>{"--fix", "--dry-run", "--json"}}) {
    std::vector<std::string> args = {"check", "--line", "linea.txt", "--run", "corsa.txt"};
    args.insert(args.end(), a.begin(), a.end());
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, &so, &se, d.str()), 64) << se;
  }
  // One file given as both texts would be written twice over.
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", "corsa.txt", "--run", "corsa.txt", "--fix"},
                    &so, &se, d.str()),
      64)
      << se;
}

// A text that cannot be replaced (marked read-only) is left as it was, with
// nothing beside it, and the run ends with status 3 naming it.
TEST(CheckFix, TestoNonScrivibileIntatto) {
  prova::cartella_temporanea d;
  prova::scrivi_file(d.path() / "linea.txt", prova::leggi_file(dati / "piccola_linea.txt"));
  std::string corsa = prova::leggi_file(dati / "piccola_corsa.txt");
  corsa.replace(corsa.find("segnale"), 7, "segnalle");
  prova::scrivi_file(d.path() / "corsa.txt", corsa);
  fs::permissions(d.path() / "corsa.txt",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  std::string so, se;
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt", "--fix"},
                    &so, &se, d.str()),
      3)
      << se;
  EXPECT_NE(se.find("corsa.txt"), std::string::npos) << se;
  EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), corsa);
  std::size_t file = 0;
  for ([[maybe_unused]] const auto& x : fs::directory_iterator(d.path())) ++file;
  EXPECT_EQ(file, 2u);
}

// The exact suggestions are edits too: a kilometre post in a position field
// becomes the route metre the line's kilometric references give it, a
// station off the 50 m grid its nearest multiple; fixed, the run checks clean.
TEST(CheckFix, ProposteEsatteApplicate) {
  prova::cartella_temporanea d;
  const fs::path caso = dati / "check" / "suggerimenti_esatti";
  prova::scrivi_file(d.path() / "linea.txt", prova::leggi_file(caso / "linea.txt"));
  const std::string corsa = prova::leggi_file(caso / "corsa.txt");
  prova::scrivi_file(d.path() / "corsa.txt", corsa);
  std::string so, se;
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt", "--fix"},
                    &so, &se, d.str()),
      0)
      << se;
  std::string atteso = corsa;
  atteso.replace(atteso.find("71+500"), 6, "1500");
  atteso.replace(atteso.find("3520"), 4, "3500");
  EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), atteso);
}

// A time written as one item ("h:mm:ss" or "h:mm") where a row takes hours,
// minutes and seconds becomes its three items, and the run checks clean; an
// item that is no time of day gets no edit.
TEST(CheckFix, OraInUnSoloItem) {
  const build::scenario_portato emb = build::scenario_incorporato();
  const struct {
    const char* nome;
    std::string da, scritto, corretto;  // the row as it was, as written, as fixed
  } casi[] = {
      {"clock", "orologio,    12              29            30 ", "orologio,    12:29:30",
       "orologio,    12, 29, 30"},
      {"station h:mm:ss", "60,  12,41, 0, COLLEGNO", "60,  12:41:00, COLLEGNO",
       "60,  12, 41, 0, COLLEGNO"},
      {"station h:mm", "60,  13, 5, 0, S AMBROGIO", "60,  13:05, S AMBROGIO",
       "60,  13, 5, 0, S AMBROGIO"},
      {"minutes past 59", "60,  13, 5, 0, S AMBROGIO", "60,  13:75, S AMBROGIO", ""},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.nome);
    prova::cartella_temporanea d;
    std::string corsa = emb.treno;
    const std::size_t p = corsa.find(c.da);
    ASSERT_NE(p, std::string::npos);
    corsa.replace(p, c.da.size(), c.scritto);
    prova::scrivi_file(d.path() / "linea.txt", emb.linea);
    prova::scrivi_file(d.path() / "corsa.txt", corsa);
    std::string so, se;
    const int uscita =
        prova::esegui(SB_TOOL_PATH, {"check", "--line", "linea.txt", "--run", "corsa.txt", "--fix"},
                      &so, &se, d.str());
    std::string atteso = corsa;
    if (!c.corretto.empty()) atteso.replace(p, c.scritto.size(), c.corretto);
    EXPECT_EQ(uscita, c.corretto.empty() ? 1 : 0) << se;
    EXPECT_EQ(prova::leggi_file(d.path() / "corsa.txt"), atteso);
  }
}

}  // namespace
