// `scenario-tool plot`: the picture of a compiled scenario is well-formed
// XML, names its stations with their special characters escaped, thins a
// long plan to a few thousand points, draws the profile alone when the plan
// file is missing, and refuses missing or malformed files with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "support/fixture.hpp"
#include "support/xml.hpp"

namespace {

namespace fs = std::filesystem;
using prova::esegui;

const std::string tool = SB_TOOL_PATH;
const std::string dati = SB_TESTDATA;
const std::string piano = "LORVENA-CASTIRO _linea.dat";
const std::string record = "LORVENA-CASTIRO _R47093.sim";
const std::string celle = "LORVENA-CASTIRO _R47093.dat";

using prova::controlla;
using prova::esito_xml;
using prova::ha_testo;

// The check itself finds what it is there to find.
TEST(PlotXml, IlControlloTrovaIGuasti) {
  const struct {
    const char* doc;
    bool buono;
  } casi[] = {
      {"<svg><g a=\"1\" b='2'><text>A &amp; B &lt;C&gt;</text></g><rect/></svg>", true},
      {"<?xml version=\"1.0\"?>\n<svg>\n</svg>\n", true},
      {"<svg><g></svg></g>", false},
      {"<svg><g></svg>", false},
      {"<svg>A & B</svg>", false},
      {"<svg>A &nbsp; B</svg>", false},
      {"<svg a=\"<\"/>", false},
      {"<svg a=\"1\" a=\"2\"/>", false},
      {"<svg a=1/>", false},
      {"<svg a=\"1\"b=\"2\"/>", false},
      {"<svg/><svg/>", false},
      {"<svg>\x01</svg>", false},
      {"<svg>\xE8</svg>", false},
      {"text<svg/>", false},
  };
  for (const auto& k : casi)
    EXPECT_EQ(controlla(k.doc).errore.empty(), k.buono) << k.doc << ": " << controlla(k.doc).errore;
}

// ---- compiled fixtures ---------------------------------------------------

// Compiles a line description and a train run (files under `d`, or the
// fixtures' own) into `d`.
void compila(const fs::path& d, const std::string& linea, const std::string& corsa,
             const std::vector<std::string>& altro = {}) {
  std::vector<std::string> args = {"compile", "--line", linea, "--run", corsa, "--out", d.string()};
  args.insert(args.end(), altro.begin(), altro.end());
  std::string err;
  ASSERT_EQ(esegui(tool, args, nullptr, &err), 0) << err;
}

std::string disegna(const fs::path& d, const std::vector<std::string>& altro = {}) {
  std::vector<std::string> args = {"plot", "--dir", d.string(), "--out",
                                   (d / "route.svg").string()};
  args.insert(args.end(), altro.begin(), altro.end());
  std::string out, err;
  EXPECT_EQ(esegui(tool, args, &out, &err), 0) << err;
  EXPECT_EQ(err, "");
  return prova::leggi_file(d / "route.svg");
}

// Points of every polyline in the picture.
std::vector<std::size_t> punti_polilinee(const esito_xml& x) {
  std::vector<std::size_t> n;
  auto it = x.elementi.find("polyline");
  if (it == x.elementi.end()) return n;
  for (const auto& a : it->second) {
    auto p = a.find("points");
    if (p == a.end()) continue;
    n.push_back(static_cast<std::size_t>(std::count(p->second.begin(), p->second.end(), ',')));
  }
  return n;
}

TEST(PlotSvg, FixtureCompilata) {
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt");
  std::string svg = disegna(d.path());
  esito_xml x = controlla(svg);
  ASSERT_EQ(x.errore, "") << svg.substr(0, 300);
  EXPECT_EQ(x.elementi.count("svg"), 1u);
  // Both stations are named on the plan and above the profile, with the stop's time.
  EXPECT_TRUE(ha_testo(x, "INIZIO"));
  EXPECT_TRUE(ha_testo(x, "FINE"));
  EXPECT_TRUE(ha_testo(x, "FINE  8:10"));
  EXPECT_TRUE(ha_testo(x, "Plan of the line"));
  EXPECT_TRUE(ha_testo(x, "Profile along the route"));
  // The one signal at 1500 m is marked on the plan and on the profile.
  auto segnali = std::count_if(x.testi.begin(), x.testi.end(), [](const auto& p) {
    return p.first == "title" && p.second.rfind("signal at cell 31", 0) == 0;
  });
  EXPECT_EQ(segnali, 2);
  // 12001 plan points are drawn thinned: lines there are, none of them whole.
  auto n = punti_polilinee(x);
  ASSERT_FALSE(n.empty());
  for (std::size_t k : n) EXPECT_LE(k, 3100u);
}

// The distance axis carries the kilometre posts the author set (the guide's
// line starts at km 12+000), and the legend names the marks drawn.
TEST(PlotSvg, AsseConIChilometriDellAutore) {
  prova::cartella_temporanea d;
  const std::string esempi = std::string(SB_DOCS) + "/examples";
  compila(d.path(), esempi + "/VALLETTA_linea.txt", esempi + "/VALLETTA_R90001-.txt");
  esito_xml x = controlla(disegna(d.path()));
  ASSERT_EQ(x.errore, "");
  EXPECT_TRUE(ha_testo(x, "12+000"));
  EXPECT_TRUE(
      ha_testo(x, "kilometre posts as the line description sets them (route length 10 km)"));
  EXPECT_FALSE(ha_testo(x, "km from the route origin (route length 10 km)"));
  for (const char* voce : {"slowdown warning", "kilometre post (plan)", "signal",
                           "station (bold: stop, italic: passed)"})
    EXPECT_TRUE(ha_testo(x, voce)) << voce;
}

TEST(PlotSvg, NomiConCaratteriDaProteggere) {
  prova::cartella_temporanea d;
  // Windows-1252 texts, as an author's editor writes them.
  std::string linea = prova::leggi_file(dati + "/piccola_linea.txt");
  linea.insert(linea.find("[fine]"), "[indicazioni]\r\ncartello_indicatore,  2500,   (A&B)<C>\r\n");
  prova::scrivi_file(d.path() / "linea.txt", linea);
  std::string corsa = prova::leggi_file(dati + "/piccola_corsa.txt");
  auto k = corsa.find("FINE");
  corsa.replace(k, 4, "P&O <Nord> \"Fr\xE8jus\" l'ultima");
  prova::scrivi_file(d.path() / "corsa.txt", corsa);
  compila(d.path(), (d.path() / "linea.txt").string(), (d.path() / "corsa.txt").string());

  std::string svg = disegna(d.path());
  esito_xml x = controlla(svg);
  ASSERT_EQ(x.errore, "");
  EXPECT_TRUE(ha_testo(x, "P&O <Nord> \"Fr\xC3\xA8jus\" l'ultima"));
  EXPECT_NE(svg.find("P&amp;O &lt;Nord&gt; &quot;Fr\xC3\xA8jus&quot; l&apos;ultima"),
            std::string::npos);
  EXPECT_TRUE(std::any_of(x.testi.begin(), x.testi.end(), [](const auto& p) {
    return p.first == "title" && p.second.find("indicator sign (A&B)<C>") != std::string::npos;
  }));
}

TEST(PlotSvg, SenzaFileDelPianoSoloIlProfilo) {
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt");
  fs::remove(d.path() / piano);
  esito_xml x = controlla(disegna(d.path()));
  ASSERT_EQ(x.errore, "");
  EXPECT_FALSE(ha_testo(x, "Plan of the line"));
  EXPECT_TRUE(ha_testo(x, "Profile along the route"));
  EXPECT_TRUE(ha_testo(x, "INIZIO  8:00"));
  EXPECT_TRUE(punti_polilinee(x).size() == 2u) << "only the leaders of the two station names";
}

TEST(PlotSvg, NomeECodiceScelti) {
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt",
          {"--name", "Prova \xC3\xA8 ", "--code", "X1"});
  esito_xml x = controlla(disegna(d.path(), {"--name", "Prova \xC3\xA8 ", "--code", "X1"}));
  ASSERT_EQ(x.errore, "");
  EXPECT_TRUE(ha_testo(x, "Prova \xC3\xA8  \xE2\x80\x94  X1"));
  EXPECT_TRUE(ha_testo(x, "Plan of the line"));
}

// Without --name and --code the folder's only package is drawn; several are
// listed to choose from, and one of the two options picks among them.
TEST(PlotSvg, IlSoloPacchettoDellaCartella) {
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt",
          {"--name", "MONTE_BRUNO", "--code", "R12345"});
  // A file of one kind alone is no package.
  prova::scrivi_file(d.path() / "ALTRO_R1.sim", "");
  esito_xml x = controlla(disegna(d.path()));
  ASSERT_EQ(x.errore, "");
  EXPECT_TRUE(ha_testo(x, "MONTE_BRUNO  \xE2\x80\x94  R12345"));

  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt",
          {"--name", "MONTE_BRUNO", "--code", "X1"});
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt");
  std::string out, err;
  EXPECT_EQ(esegui(tool, {"plot", "--dir", d.str(), "--out", (d.path() / "route.svg").string()},
                   &out, &err),
            64);
  EXPECT_NE(err.find(" holds 3 packages: give --name and --code of the one to draw\n"
                     "  --name \"LORVENA-CASTIRO \" --code \"R47093\"\n"
                     "  --name \"MONTE_BRUNO\" --code \"R12345\"\n"
                     "  --name \"MONTE_BRUNO\" --code \"X1\"\n"),
            std::string::npos)
      << err;
  x = controlla(disegna(d.path(), {"--code", "X1"}));
  ASSERT_EQ(x.errore, "");
  EXPECT_TRUE(ha_testo(x, "MONTE_BRUNO  \xE2\x80\x94  X1"));
  EXPECT_EQ(esegui(tool,
                   {"plot", "--dir", d.str(), "--name", "MONTE_BRUNO", "--out",
                    (d.path() / "route.svg").string()},
                   &out, &err),
            64);
}

// --out takes a file (or a link, replaced) or "-" for standard output:
// a pipe or a device at the name is refused with 73 and left as it is.
TEST(PlotSvg, SoloUnFileOLUscitaStandard) {
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt");
  const std::string file = disegna(d.path());
  std::string out, err;
  ASSERT_EQ(esegui(tool, {"plot", "--dir", d.str(), "--out", "-"}, &out, &err), 0) << err;
  EXPECT_EQ(out, file);
  const fs::path tubo = d.path() / "tubo.svg";
  ASSERT_EQ(::mkfifo(tubo.c_str(), 0666), 0);
  for (const std::string& bersaglio : {tubo.string(), std::string("/dev/null")}) {
    SCOPED_TRACE(bersaglio);
    EXPECT_EQ(esegui(tool, {"plot", "--dir", d.str(), "--out", bersaglio}, &out, &err), 73);
    EXPECT_EQ(err, "scenario-tool plot: " + bersaglio +
                       ": not a regular file (a device, a pipe or a socket): not replaced\n");
  }
  EXPECT_TRUE(fs::is_fifo(tubo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The longest route allowed: a plan of a million points and twenty million
// bytes, drawn with a few thousand.
TEST(PlotSvg, PercorsoLunghissimoSfoltito) {
  prova::cartella_temporanea d;
  prova::scrivi_file(
      d.path() / "linea.txt",
      prova::linea_minima(1000000, {"curvas2,  200000,  30000", "curvad1,  600000,  90000",
                                    "pendenza,   0,    0", "pendenza,  500000,   12"}));
  prova::scrivi_file(
      d.path() / "corsa.txt",
      prova::treno_minimo(
          {"velocita,   0,    100", "aderenza,   0,    100",
           "stazione,   0, 8,  400,  0, 0, 0,  0,0,0,  0,0,0,    1,  8,00, 0, ORIGINE",
           "stazione,   990000, 12,  400,  0, 0, 0,  0,0,0,  0,0,0,   60,  18,10, 0, "
           "CAPOLINEA"}));
  compila(d.path(), (d.path() / "linea.txt").string(), (d.path() / "corsa.txt").string());
  ASSERT_GT(fs::file_size(d.path() / piano), 20000000u);
  std::string svg = disegna(d.path());
  EXPECT_LT(svg.size(), 400000u);
  esito_xml x = controlla(svg);
  ASSERT_EQ(x.errore, "");
  auto n = punti_polilinee(x);
  ASSERT_FALSE(n.empty());
  EXPECT_GT(*std::max_element(n.begin(), n.end()), 2000u);
  for (std::size_t k : n) EXPECT_LE(k, 3100u);
  EXPECT_TRUE(ha_testo(x, "CAPOLINEA"));
  EXPECT_TRUE(ha_testo(x, "1000"));  // the last kilometre of the axis
}

// ---- refusals ------------------------------------------------------------

struct caso_errore {
  const char* nome;
  void (*guasta)(const fs::path&);
  int uscita;
  std::string messaggio;
};

void PrintTo(const caso_errore& c, std::ostream* os) { *os << c.nome; }

class PlotErrori : public testing::TestWithParam<caso_errore> {};

TEST_P(PlotErrori, MessaggioEUscita) {
  const auto& k = GetParam();
  prova::cartella_temporanea d;
  compila(d.path(), dati + "/piccola_linea.txt", dati + "/piccola_corsa.txt");
  k.guasta(d.path());
  std::string out, err;
  EXPECT_EQ(esegui(tool, {"plot", "--dir", d.str(), "--out", (d.path() / "route.svg").string()},
                   &out, &err),
            k.uscita);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find(k.messaggio), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(d.path() / "route.svg"));
}

void tronca(const fs::path& f, std::size_t via) {
  std::string b = prova::leggi_file(f);
  prova::scrivi_file(f, b.substr(0, b.size() - via));
}

INSTANTIATE_TEST_SUITE_P(
    Plot, PlotErrori,
    testing::Values(
        // The system's own reason, as for every file the tool reads.
        caso_errore{"record_mancante", [](const fs::path& d) { fs::remove(d / record); }, 66,
                    record + ": " + std::strerror(ENOENT)},
        caso_errore{"celle_mancanti", [](const fs::path& d) { fs::remove(d / celle); }, 66,
                    celle + ": " + std::strerror(ENOENT)},
        // The plan file may be missing, but what takes its name is refused.
        caso_errore{"cartella_al_posto_del_piano",
                    [](const fs::path& d) {
                      fs::remove(d / piano);
                      fs::create_directory(d / piano);
                    },
                    66, piano + ": " + std::strerror(EISDIR)},
        caso_errore{
            "record_troncato", [](const fs::path& d) { tronca(d / record, 5); }, 65,
            "R47093.sim: offset 2985: record of slot 86 cut short: byte4 needs 1 byte, 0 remain"},
        caso_errore{"celle_troncate", [](const fs::path& d) { tronca(d / celle, 7); }, 65,
                    "R47093.dat: offset 3600: the file is 3608 bytes"},
        caso_errore{"piano_troncato", [](const fs::path& d) { tronca(d / piano, 3); }, 65,
                    "_linea.dat: offset 239960: a value's 2-byte tag is cut short"},
        caso_errore{"piano_con_tag_ignoto",
                    [](const fs::path& d) {
                      std::string byte = prova::leggi_file(d / piano);
                      byte[0] = '\x09';
                      prova::scrivi_file(d / piano, byte);
                    },
                    65, "_linea.dat: offset 0: unknown tag 9"},
        // Checked against the record file's route before a byte is read.
        caso_errore{"piano_di_un_altro_percorso",
                    [](const fs::path& d) { prova::scrivi_file(d / piano, std::string(4, '\0')); },
                    65,
                    "_linea.dat: offset 4: the file has 4 bytes, but the plan of a route of 5000 m "
                    "(the record "
                    "file's) has 48004 to 239996"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(PlotUso, ErroriDUsoEAiuto) {
  const std::vector<std::string> casi[] = {
      {"plot"},
      {"plot", "--dir", "x"},
      {"plot", "--out", "x.svg"},
      {"plot", "--dir", "x", "--out"},
      {"plot", "--dir", "x", "--out", "y.svg", "--colour", "red"},
      {"plot", "x", "--dir", "x", "--out", "y.svg"}};
  for (const auto& args : casi) {
    std::string out, err;
    EXPECT_EQ(esegui(tool, args, &out, &err), 64) << args.back();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
  std::string out;
  EXPECT_EQ(esegui(tool, {"plot", "--help"}, &out), 0);
  EXPECT_EQ(out.rfind("usage: scenario-tool plot --dir DIR", 0), 0u) << out;
}

}  // namespace
