// Reading a railway line out of OpenStreetMap extracts, and heights out of
// elevation models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/visitor.hpp>

#include "geo/dem.hpp"
#include "geo/osm.hpp"
#include "support/fixture.hpp"

namespace {

const std::string fixture = std::string(SB_TESTDATA) + "/geo/doppio_binario.osm";

void scrivi(const std::filesystem::path& p, const std::string& testo) {
  std::ofstream f(p, std::ios::binary);
  f << testo;
}

// The fixture written again as PBF, as an extract would come.
std::filesystem::path come_pbf(const std::filesystem::path& cartella) {
  auto p = cartella / "doppio_binario.osm.pbf";
  osmium::io::Reader r(fixture);
  osmium::io::Writer w(osmium::io::File(p.string(), "pbf"));
  while (auto b = r.read()) w(std::move(b));
  w.close();
  r.close();
  return p;
}

// The fixture: two parallel tracks of "Linea Test" (ref LT) running east
// along latitude 46.0 (north track, lon 9.000..9.020) and 45.99995 (south
// track, lon 9.000..9.021), an untagged crossover from the north track at
// 9.005 to the south one at 9.006, a tagged crossover, a siding off the
// north track reaching lon 9.030, another line "Altra" joined at the north
// track's east end, route relation R5 over the north track, stations Alfa
// (lon 9.004, north of the tracks), Beta (9.016, south of them) and Gamma
// (2 km away), kilometre posts 1.2 (lon 9.006) and "2,2" (9.012) beside the tracks and 9.9 1 km
// away.
struct caso_linea {
  const char* nome;
  geo::scelta_osm scelta;
  std::size_t punti;
  double lat;  // every point's: one track only
  double lon_primo, lon_ultimo;
};

class LineaOsm : public ::testing::TestWithParam<caso_linea> {};

TEST_P(LineaOsm, UnBinarioSoltantoDaUnCapoAllAltro) {
  const auto& c = GetParam();
  const auto l = geo::leggi_osm(fixture, c.scelta);
  ASSERT_FALSE(l.errore) << l.errore->messaggio;
  const auto& p = l.t.punti;
  ASSERT_EQ(p.size(), c.punti);
  for (const auto& q : p) {
    EXPECT_DOUBLE_EQ(q.lat, c.lat) << "left the track at lon " << q.lon;
    EXPECT_LE(q.lon, 9.0211) << "ran into the siding or another line";
    EXPECT_FALSE(q.quota);
  }
  EXPECT_NEAR(p.front().lon, c.lon_primo, 1e-9);
  EXPECT_NEAR(p.back().lon, c.lon_ultimo, 1e-9);
  for (std::size_t i = 1; i < p.size(); ++i) EXPECT_NEAR(std::fabs(p[i].lon - p[i - 1].lon), 0.001, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Casi, LineaOsm,
    ::testing::Values(
        // Without ends: far end to far end, never over a crossover even where
        // the other track reaches farther.
        caso_linea{"PerNome", {"Linea Test", "", ""}, 22, 45.99995, 9.021, 9.000},
        caso_linea{"PerRef", {"LT", "", ""}, 22, 45.99995, 9.021, 9.000},
        // The route relation holds the north track only.
        caso_linea{"PerRelazione", {"R5", "", ""}, 21, 46.0, 9.020, 9.000},
        // Cut at two stations, each on the track nearest to it, the end
        // kept on the start's track.
        caso_linea{"DaAlfaABeta", {"LT", "Alfa", "Beta"}, 13, 46.0, 9.004, 9.016},
        caso_linea{"DaBetaAAlfa", {"LT", "Beta", "Alfa"}, 13, 45.99995, 9.016, 9.004},
        caso_linea{"DaUnPunto", {"LT", "46.0,9.007", ""}, 14, 46.0, 9.007, 9.020},
        caso_linea{"AUnPunto", {"LT", "", "46.0,9.003"}, 18, 46.0, 9.020, 9.003}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(LineaOsm, StazioniEProgressiveVicineNellOrdineDellaLinea) {
  for (bool ovest_est : {true, false}) {
    const auto l = geo::leggi_osm(fixture, {"R5", ovest_est ? "Alfa" : "Beta", ""});
    ASSERT_FALSE(l.errore) << l.errore->messaggio;
    std::vector<std::string> nomi;
    for (const auto& s : l.t.stazioni) nomi.push_back(s.nome);
    std::vector<double> km;
    for (const auto& p : l.t.progressive) km.push_back(p.km);
    if (ovest_est) {
      EXPECT_EQ(nomi, (std::vector<std::string>{"Alfa", "Beta"}));
      EXPECT_EQ(km, (std::vector<double>{1.2, 2.2}));
    } else {
      // From Beta the north track runs west: Beta, then Alfa.
      EXPECT_EQ(nomi, (std::vector<std::string>{"Beta", "Alfa"}));
      EXPECT_EQ(km, (std::vector<double>{2.2, 1.2}));
    }
    ASSERT_FALSE(l.t.stazioni.empty());
    EXPECT_DOUBLE_EQ(l.t.stazioni.front().lat, ovest_est ? 46.0003 : 45.9997);
  }
}

TEST(LineaOsm, PbfComeXml) {
  prova::cartella_temporanea dir;
  const auto pbf = come_pbf(dir.path());
  for (const geo::scelta_osm& s : {geo::scelta_osm{"LT", "Alfa", "Beta"}, geo::scelta_osm{"R5", "", ""}}) {
    const auto x = geo::leggi_osm(fixture, s);
    const auto p = geo::leggi_osm(pbf.string(), s);
    ASSERT_FALSE(p.errore) << p.errore->messaggio;
    ASSERT_EQ(p.t.punti.size(), x.t.punti.size());
    for (std::size_t i = 0; i < p.t.punti.size(); ++i) {
      EXPECT_EQ(p.t.punti[i].lat, x.t.punti[i].lat);
      EXPECT_EQ(p.t.punti[i].lon, x.t.punti[i].lon);
    }
    EXPECT_EQ(p.t.stazioni.size(), x.t.stazioni.size());
    EXPECT_EQ(p.t.progressive.size(), x.t.progressive.size());
  }
}

// The railway from Schaan-Vaduz to Tisis in a real extract (OpenStreetMap
// contributors, ODbL: tests/data/geo/README.md). What comes back must be
// the ways' own geometry chained: every step between two points is a
// segment of a running track (not a siding or yard track), no step turns
// back, and the line runs from beside the first station to beside the last.
TEST(LineaOsm, EstrattoRealeLaGeometriaDelleVie) {
  const std::string estratto = std::string(SB_TESTDATA) + "/geo/liechtenstein-2013-08-03.osm.pbf";
  struct raccolta : osmium::handler::Handler {
    std::vector<std::pair<osmium::object_id_type, osmium::Location>> nodi;
    std::vector<std::vector<osmium::object_id_type>> binari;
    void node(const osmium::Node& n) { nodi.emplace_back(n.id(), n.location()); }
    void way(const osmium::Way& w) {
      const char* r = w.tags()["railway"];
      if (!r || std::strcmp(r, "rail") != 0 || w.tags()["service"]) return;
      binari.emplace_back();
      for (const auto& n : w.nodes()) binari.back().push_back(n.ref());
    }
  } tutto;
  osmium::io::Reader r(estratto);
  osmium::apply(r, tutto);
  r.close();
  std::sort(tutto.nodi.begin(), tutto.nodi.end());
  auto dove = [&](osmium::object_id_type id) {
    auto it = std::lower_bound(tutto.nodi.begin(), tutto.nodi.end(), std::pair{id, osmium::Location{}},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    return it != tutto.nodi.end() && it->first == id ? it->second : osmium::Location{};
  };
  std::set<std::pair<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>>> segmenti;
  for (const auto& b : tutto.binari)
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
      const auto p = dove(b[i]), q = dove(b[i + 1]);
      segmenti.insert({{p.x(), p.y()}, {q.x(), q.y()}});
      segmenti.insert({{q.x(), q.y()}, {p.x(), p.y()}});
    }

  for (bool andata : {true, false}) {
    const auto l = geo::leggi_osm(estratto, {"", andata ? "Schaan-Vaduz" : "Tisis", andata ? "Tisis" : "Schaan-Vaduz"});
    ASSERT_FALSE(l.errore) << l.errore->messaggio;
    const auto& p = l.t.punti;
    ASSERT_GT(p.size(), 50u);
    double lunghezza = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const osmium::Location a(p[i].lon, p[i].lat), b(p[i + 1].lon, p[i + 1].lat);
      EXPECT_TRUE(segmenti.count({{a.x(), a.y()}, {b.x(), b.y()}})) << "step " << i << " is not a track segment";
      lunghezza += osmium::geom::haversine::distance(osmium::geom::Coordinates(a), osmium::geom::Coordinates(b));
      if (i > 0) {
        const osmium::Location z(p[i - 1].lon, p[i - 1].lat);
        const double x1 = (a.lon() - z.lon()) * std::cos(a.lat() * M_PI / 180), y1 = a.lat() - z.lat();
        const double x2 = (b.lon() - a.lon()) * std::cos(a.lat() * M_PI / 180), y2 = b.lat() - a.lat();
        EXPECT_GT(x1 * x2 + y1 * y2, 0) << "turns back at point " << i;
      }
    }
    // Some 8.5 km of track between stations 8.3 km apart: a fairly
    // straight line, taken once (no detour into another track and back).
    EXPECT_GT(lunghezza, 8300);
    EXPECT_LT(lunghezza, 8800);
    std::vector<std::string> nomi;
    for (const auto& s : l.t.stazioni) nomi.push_back(s.nome);
    std::vector<std::string> attesi{"Schaan-Vaduz", "Forst Hilti Bahnhof", "Nendeln", "Tisis"};
    if (!andata) std::reverse(attesi.begin(), attesi.end());
    EXPECT_EQ(nomi, attesi);
    const osmium::Location primo(p.front().lon, p.front().lat), ultimo(p.back().lon, p.back().lat);
    const osmium::Location sv(9.5081562, 47.1685925), ti(9.5757053, 47.2272577);
    EXPECT_LT(osmium::geom::haversine::distance(osmium::geom::Coordinates(primo), osmium::geom::Coordinates(andata ? sv : ti)), 100);
    EXPECT_LT(osmium::geom::haversine::distance(osmium::geom::Coordinates(ultimo), osmium::geom::Coordinates(andata ? ti : sv)), 100);
  }
}

std::string osm(const std::string& corpo) {
  return "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n" + corpo + "</osm>\n";
}
std::string binario(const std::string& nodi) {
  return osm(nodi + "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"railway\" v=\"rail\"/></way>\n");
}

struct caso_errato {
  const char* nome;
  const char* file;
  std::string contenuto;
  geo::scelta_osm scelta;
  int uscita;
  const char* luogo;  // in the message, besides the file's name
};

class OsmErrato : public ::testing::TestWithParam<caso_errato> {};

TEST_P(OsmErrato, UscitaEMessaggioColFileEIlLuogo) {
  const auto& c = GetParam();
  prova::cartella_temporanea dir;
  const auto p = dir.path() / c.file;
  scrivi(p, c.contenuto);
  const auto l = geo::leggi_osm(p.string(), c.scelta);
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, c.uscita) << l.errore->messaggio;
  EXPECT_NE(l.errore->messaggio.find(p.string()), std::string::npos) << l.errore->messaggio;
  EXPECT_NE(l.errore->messaggio.find(c.luogo), std::string::npos) << l.errore->messaggio;
  EXPECT_TRUE(l.t.punti.empty());
}

const std::string due_nodi = "<node id=\"1\" lat=\"46\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9.001\"/>\n";

INSTANTIATE_TEST_SUITE_P(
    Casi, OsmErrato,
    ::testing::Values(
        caso_errato{"Vuoto", "vuoto.osm", "", {}, 65, "empty"},
        caso_errato{"NonOsm", "testo.osm", "railway=rail\n", {}, 65, "neither"},
        caso_errato{"XmlRotto", "rotto.osm", "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<node id=\"1\" lat=\"1\"<\n", {},
                    65, "line 3"},
        caso_errato{"XmlTroncato", "troncato.osm", binario(due_nodi).substr(0, 120), {}, 65, "line"},
        caso_errato{"SenzaVersione", "versione.osm", "<osm><node id=\"1\" lat=\"1\" lon=\"1\"/></osm>", {}, 65, "line 1"},
        caso_errato{"SenzaFerrovia", "strada.osm",
                    osm(due_nodi + "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" v=\"primary\"/></way>\n"), {},
                    65, "no railway track"},
        caso_errato{"UnNodoSolo", "un_nodo.osm",
                    osm(due_nodi + "<way id=\"9\"><nd ref=\"1\"/><tag k=\"railway\" v=\"rail\"/></way>\n"), {}, 65,
                    "no two nodes"},
        caso_errato{"NodiMancanti", "mancanti.osm", binario(""), {}, 65, "no two nodes"},
        caso_errato{"NaN", "nan.osm", binario("<node id=\"1\" lat=\"NaN\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9\"/>"),
                    {}, 65, "coordinates"},
        caso_errato{"FuoriDalGlobo", "assurdo.osm",
                    binario("<node id=\"1\" lat=\"200\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9\"/>"), {}, 65, "node 1"},
        caso_errato{"AlPolo", "polo.osm",
                    binario("<node id=\"1\" lat=\"89.9\" lon=\"9\"/><node id=\"2\" lat=\"89.9\" lon=\"10\"/>"), {}, 65,
                    "node 1"},
        caso_errato{"NomeIgnoto", "nome.osm", binario(due_nodi), {"Nessuna", "", ""}, 65, "\"Nessuna\""},
        caso_errato{"StazioneIgnota", "stazione.osm", binario(due_nodi), {"", "Zeta", ""}, 65, "\"Zeta\""},
        caso_errato{"PuntoAssurdo", "punto.osm", binario(due_nodi), {"", "", "95,9"}, 65, "\"95,9\""}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(OsmErrato, PbfTroncatoFileMancanteEFileEnorme) {
  prova::cartella_temporanea dir;
  const auto pbf = come_pbf(dir.path());
  std::filesystem::resize_file(pbf, std::filesystem::file_size(pbf) - 40);
  auto l = geo::leggi_osm(pbf.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 65);
  EXPECT_NE(l.errore->messaggio.find(pbf.string() + ": near byte "), std::string::npos) << l.errore->messaggio;

  const auto mancante = dir.path() / "mancante.osm";
  l = geo::leggi_osm(mancante.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 66);
  EXPECT_NE(l.errore->messaggio.find(mancante.string()), std::string::npos);

  // Two gigabytes, refused by their size before any reading (a sparse
  // file: nothing is written to the disk).
  const auto enorme = dir.path() / "enorme.osm.pbf";
  scrivi(enorme, "");
  std::filesystem::resize_file(enorme, std::uintmax_t{2} << 30);
  l = geo::leggi_osm(enorme.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 65);
  EXPECT_NE(l.errore->messaggio.find(enorme.string() + ": 2147483648 bytes"), std::string::npos)
      << l.errore->messaggio;
}

}  // namespace
