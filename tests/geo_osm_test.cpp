// Reading a railway line out of OpenStreetMap extracts, and heights out of
// elevation models.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <osmium/geom/haversine.hpp>
#include <osmium/handler.hpp>
#include <osmium/io/any_input.hpp>
#include <osmium/io/any_output.hpp>
#include <osmium/visitor.hpp>
#include <set>
#include <string>
#include <vector>

#include "geo/dem.hpp"
#include "geo/osm.hpp"
#include "support/fixture.hpp"

namespace {

const std::string fixture = std::string(SB_TESTDATA) + "/geo/doppio_binario.osm";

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
  for (std::size_t i = 1; i < p.size(); ++i)
    EXPECT_NEAR(std::fabs(p[i].lon - p[i - 1].lon), 0.001, 1e-9);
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
  for (const geo::scelta_osm& s :
       {geo::scelta_osm{"LT", "Alfa", "Beta"}, geo::scelta_osm{"R5", "", ""}}) {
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
    auto it =
        std::lower_bound(tutto.nodi.begin(), tutto.nodi.end(), std::pair{id, osmium::Location{}},
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    return it != tutto.nodi.end() && it->first == id ? it->second : osmium::Location{};
  };
  std::set<std::pair<std::pair<std::int32_t, std::int32_t>, std::pair<std::int32_t, std::int32_t>>>
      segmenti;
  for (const auto& b : tutto.binari)
    for (std::size_t i = 0; i + 1 < b.size(); ++i) {
      const auto p = dove(b[i]), q = dove(b[i + 1]);
      segmenti.insert({{p.x(), p.y()}, {q.x(), q.y()}});
      segmenti.insert({{q.x(), q.y()}, {p.x(), p.y()}});
    }

  for (bool andata : {true, false}) {
    const auto l = geo::leggi_osm(
        estratto, {"", andata ? "Schaan-Vaduz" : "Tisis", andata ? "Tisis" : "Schaan-Vaduz"});
    ASSERT_FALSE(l.errore) << l.errore->messaggio;
    const auto& p = l.t.punti;
    ASSERT_GT(p.size(), 50u);
    double lunghezza = 0;
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
      const osmium::Location a(p[i].lon, p[i].lat), b(p[i + 1].lon, p[i + 1].lat);
      EXPECT_TRUE(segmenti.count({{a.x(), a.y()}, {b.x(), b.y()}}))
          << "step " << i << " is not a track segment";
      lunghezza += osmium::geom::haversine::distance(osmium::geom::Coordinates(a),
                                                     osmium::geom::Coordinates(b));
      if (i > 0) {
        const osmium::Location z(p[i - 1].lon, p[i - 1].lat);
        const double x1 = (a.lon() - z.lon()) * std::cos(a.lat() * 3.14159265358979323846 / 180),
                     y1 = a.lat() - z.lat();
        const double x2 = (b.lon() - a.lon()) * std::cos(a.lat() * 3.14159265358979323846 / 180),
                     y2 = b.lat() - a.lat();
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
    EXPECT_LT(osmium::geom::haversine::distance(osmium::geom::Coordinates(primo),
                                                osmium::geom::Coordinates(andata ? sv : ti)),
              100);
    EXPECT_LT(osmium::geom::haversine::distance(osmium::geom::Coordinates(ultimo),
                                                osmium::geom::Coordinates(andata ? ti : sv)),
              100);
  }
}

std::string osm(const std::string& corpo) {
  return "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n" + corpo + "</osm>\n";
}

// A line across the antimeridian is one line: its steps and the station
// beside it are measured the short way, not round the globe.
TEST(LineaOsm, AttraversoLAntimeridiano) {
  std::string nodi, nd;
  for (int i = 0; i < 7; ++i) {
    const double lon = 179.997 + 0.001 * i;
    nodi += "<node id=\"" + std::to_string(i + 1) + "\" lat=\"-16.5\" lon=\"" +
            std::to_string(lon > 180 ? lon - 360 : lon) + "\"/>";
    nd += "<nd ref=\"" + std::to_string(i + 1) + "\"/>";
  }
  nodi +=
      "<node id=\"50\" lat=\"-16.5005\" lon=\"-179.9995\"><tag k=\"railway\" v=\"halt\"/><tag "
      "k=\"name\" v=\"Data\"/></node>";
  prova::cartella_temporanea dir;
  const auto p = dir.path() / "antimeridiano.osm";
  prova::scrivi_file(p,
                     osm(nodi + "<way id=\"9\">" + nd + "<tag k=\"railway\" v=\"rail\"/></way>\n"));
  const auto l = geo::leggi_osm(p.string(), {"", "-16.5,179.997", ""});
  ASSERT_FALSE(l.errore) << l.errore->messaggio;
  ASSERT_EQ(l.t.punti.size(), 7u);
  EXPECT_NEAR(l.t.punti.front().lon, 179.997, 1e-9);
  EXPECT_NEAR(l.t.punti.back().lon, -179.997, 1e-9);
  ASSERT_EQ(l.t.stazioni.size(), 1u);
  EXPECT_EQ(l.t.stazioni[0].nome, "Data");
}
std::string binario(const std::string& nodi) {
  return osm(nodi +
             "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"railway\" v=\"rail\"/></way>\n");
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
  prova::scrivi_file(p, c.contenuto);
  const auto l = geo::leggi_osm(p.string(), c.scelta);
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, c.uscita) << l.errore->messaggio;
  EXPECT_NE(l.errore->messaggio.find(p.string()), std::string::npos) << l.errore->messaggio;
  EXPECT_NE(l.errore->messaggio.find(c.luogo), std::string::npos) << l.errore->messaggio;
  EXPECT_TRUE(l.t.punti.empty());
}

const std::string due_nodi =
    "<node id=\"1\" lat=\"46\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9.001\"/>\n";

INSTANTIATE_TEST_SUITE_P(
    Casi, OsmErrato,
    ::testing::Values(
        caso_errato{"Vuoto", "vuoto.osm", "", {}, 65, "empty"},
        caso_errato{"NonOsm", "testo.osm", "railway=rail\n", {}, 65, "neither"},
        caso_errato{"XmlRotto",
                    "rotto.osm",
                    "<?xml version=\"1.0\"?>\n<osm version=\"0.6\">\n<node id=\"1\" lat=\"1\"<\n",
                    {},
                    65,
                    "line 3"},
        caso_errato{
            "XmlTroncato", "troncato.osm", binario(due_nodi).substr(0, 120), {}, 65, "line"},
        caso_errato{"SenzaVersione",
                    "versione.osm",
                    "<osm><node id=\"1\" lat=\"1\" lon=\"1\"/></osm>",
                    {},
                    65,
                    "line 1"},
        caso_errato{"SenzaFerrovia",
                    "strada.osm",
                    osm(due_nodi + "<way id=\"9\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"highway\" "
                                   "v=\"primary\"/></way>\n"),
                    {},
                    65,
                    "no railway track"},
        caso_errato{
            "UnNodoSolo",
            "un_nodo.osm",
            osm(due_nodi + "<way id=\"9\"><nd ref=\"1\"/><tag k=\"railway\" v=\"rail\"/></way>\n"),
            {},
            65,
            "no two nodes"},
        caso_errato{"NodiMancanti", "mancanti.osm", binario(""), {}, 65, "no two nodes"},
        caso_errato{
            "NaN",
            "nan.osm",
            binario("<node id=\"1\" lat=\"NaN\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9\"/>"),
            {},
            65,
            "coordinates"},
        caso_errato{
            "FuoriDalGlobo",
            "assurdo.osm",
            binario("<node id=\"1\" lat=\"200\" lon=\"9\"/><node id=\"2\" lat=\"46\" lon=\"9\"/>"),
            {},
            65,
            "node 1"},
        caso_errato{
            "AlPolo",
            "polo.osm",
            binario(
                "<node id=\"1\" lat=\"89.9\" lon=\"9\"/><node id=\"2\" lat=\"89.9\" lon=\"10\"/>"),
            {},
            65,
            "node 1"},
        caso_errato{
            "NomeIgnoto", "nome.osm", binario(due_nodi), {"Nessuna", "", ""}, 65, "\"Nessuna\""},
        caso_errato{
            "StazioneIgnota", "stazione.osm", binario(due_nodi), {"", "Zeta", ""}, 65, "\"Zeta\""},
        caso_errato{
            "PuntoAssurdo", "punto.osm", binario(due_nodi), {"", "", "95,9"}, 65, "\"95,9\""},
        caso_errato{"PartenzaLontana",
                    "lontana.osm",
                    binario(due_nodi),
                    {"", "46.5,9", ""},
                    65,
                    "within 1 km"},
        caso_errato{"StessoNodo",
                    "stesso.osm",
                    binario(due_nodi),
                    {"", "46,9", "46,9.0001"},
                    65,
                    "same track node"},
        // Two lines apart: the end asked for is on a track the start's
        // does not lead to.
        caso_errato{
            "ArrivoIrraggiungibile",
            "due_linee.osm",
            osm(due_nodi +
                "<node id=\"3\" lat=\"46.02\" lon=\"9\"/><node id=\"4\" lat=\"46.02\" "
                "lon=\"9.001\"/>"
                "<way id=\"8\"><nd ref=\"1\"/><nd ref=\"2\"/><tag k=\"railway\" v=\"rail\"/></way>"
                "<way id=\"9\"><nd ref=\"3\"/><nd ref=\"4\"/><tag k=\"railway\" "
                "v=\"rail\"/></way>\n"),
            {"", "46,9", "46.02,9.001"},
            65,
            "does not lead"}),
    [](const auto& i) { return std::string(i.param.nome); });

TEST(OsmErrato, PbfTroncatoFileMancanteEFileEnorme) {
  prova::cartella_temporanea dir;
  const auto pbf = come_pbf(dir.path());
  std::filesystem::resize_file(pbf, std::filesystem::file_size(pbf) - 40);
  auto l = geo::leggi_osm(pbf.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 65);
  EXPECT_NE(l.errore->messaggio.find(pbf.string() + ": near byte "), std::string::npos)
      << l.errore->messaggio;

  const auto mancante = dir.path() / "mancante.osm";
  l = geo::leggi_osm(mancante.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 66);
  EXPECT_NE(l.errore->messaggio.find(mancante.string()), std::string::npos);

  // Two gigabytes, refused by their size before any reading (a sparse
  // file: nothing is written to the disk).
  const auto enorme = dir.path() / "enorme.osm.pbf";
  prova::scrivi_file(enorme, "");
  std::filesystem::resize_file(enorme, std::uintmax_t{2} << 30);
  l = geo::leggi_osm(enorme.string(), {});
  ASSERT_TRUE(l.errore);
  EXPECT_EQ(l.errore->uscita, 65);
  EXPECT_NE(l.errore->messaggio.find(enorme.string() + ": 2147483648 bytes"), std::string::npos)
      << l.errore->messaggio;
}

}  // namespace

namespace {

// An SRTM tile with height r + 2c at post (r, c), void at (600, 600).
std::filesystem::path tile_hgt(const std::filesystem::path& cartella, const std::string& nome) {
  std::string byte(1201 * 1201 * 2, '\0');
  for (std::size_t r = 0; r < 1201; ++r)
    for (std::size_t c = 0; c < 1201; ++c) {
      auto v =
          static_cast<std::uint16_t>(r == 600 && c == 600 ? -32768 : static_cast<int>(r + 2 * c));
      byte[2 * (r * 1201 + c)] = static_cast<char>(v >> 8);
      byte[2 * (r * 1201 + c) + 1] = static_cast<char>(v & 0xff);
    }
  auto p = cartella / nome;
  prova::scrivi_file(p, byte);
  return p;
}

TEST(Dem, TileSrtmBilineareVuotiEFuori) {
  prova::cartella_temporanea dir;
  geo::dem d;
  ASSERT_FALSE(geo::carica_dem(tile_hgt(dir.path(), "N46E009.hgt").string(), d));
  struct caso {
    double lat, lon;
    std::optional<double> quota;
  } casi[] = {
      {47.0, 9.0, 0.0},                                   // north-west corner
      {47.0 - 10.5 / 1200, 9.0 + 20.25 / 1200, 51.0},     // between posts
      {46.0, 10.0, 3600.0},                               // south-east corner
      {47.0 - 599.5 / 1200, 9.0 + 600.0 / 1200, {}},      // beside the void
      {47.0 - 598.5 / 1200, 9.0 + 598.5 / 1200, 1795.5},  // the cell before it
      {47.001, 9.5, {}},
      {46.5, 8.999, {}},
      {46.5, 10.001, {}},
      {std::nan(""), 9.5, {}},
  };
  for (const auto& c : casi) {
    const auto q = geo::quota_dem(d, c.lat, c.lon);
    ASSERT_EQ(q.has_value(), c.quota.has_value()) << c.lat << ", " << c.lon;
    if (q) {
      EXPECT_NEAR(*q, *c.quota, 1e-6) << c.lat << ", " << c.lon;
    }
  }
  // South and west tiles count their corner negative.
  ASSERT_FALSE(geo::carica_dem(tile_hgt(dir.path(), "s01w002.hgt").string(), d));
  EXPECT_DOUBLE_EQ(d.nord, 0.0);
  EXPECT_DOUBLE_EQ(d.ovest, -2.0);
  EXPECT_NEAR(*geo::quota_dem(d, -1.0, -1.0), 1200 + 2400, 1e-6);
}

// A small GeoTIFF written byte by byte: one strip of float32 or int16
// heights 100 r + c, -9999 at (2, 3), the tie point (0, 0) at lon 9.0, lat
// 46.3, pixels of 0.1 degrees.
std::string geotiff(bool reale, int modello, int raster) {
  const std::uint32_t w = 4, h = 3, byte = reale ? 4 : 2;
  std::string f;
  auto u16 = [&](std::uint32_t v) {
    f.push_back(char(v & 0xff)), f.push_back(char(v >> 8 & 0xff));
  };
  auto u32 = [&](std::uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
  auto f64 = [&](double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, 8);
    u32(static_cast<std::uint32_t>(b)), u32(static_cast<std::uint32_t>(b >> 32));
  };
  const std::uint32_t voci = 14, dopo_ifd = 8 + 2 + voci * 12 + 4;
  const std::uint32_t scala = dopo_ifd, punti = scala + 24, chiavi = punti + 48,
                      vuoto = chiavi + 24, dati = vuoto + 8;
  f += "II";
  u16(42), u32(8), u16(voci);
  auto voce = [&](std::uint32_t tag, std::uint32_t tipo, std::uint32_t n, std::uint32_t v) {
    u16(tag), u16(tipo), u32(n), u32(v);
  };
  voce(256, 4, 1, w), voce(257, 4, 1, h), voce(258, 3, 1, byte * 8), voce(259, 3, 1, 1),
      voce(262, 3, 1, 1);
  voce(273, 4, 1, dati), voce(277, 3, 1, 1), voce(278, 4, 1, h), voce(279, 4, 1, w * h * byte);
  voce(339, 3, 1, reale ? 3 : 2), voce(33550, 12, 3, scala), voce(33922, 12, 6, punti),
      voce(34735, 3, 12, chiavi);
  voce(42113, 2, 6, vuoto);
  u32(0);
  f64(0.1), f64(0.1), f64(0);
  f64(0), f64(0), f64(0), f64(9.0), f64(46.3), f64(0);
  for (std::uint32_t k : {1u, 1u, 0u, 2u, 1024u, 0u, 1u, std::uint32_t(modello), 1025u, 0u, 1u,
                          std::uint32_t(raster)})
    u16(k);
  f += std::string("-9999\0\0\0", 8);
  for (std::uint32_t r = 0; r < h; ++r)
    for (std::uint32_t c = 0; c < w; ++c) {
      const double v = r == 2 && c == 3 ? -9999 : 100.0 * r + c;
      if (reale) {
        float x = static_cast<float>(v);
        std::uint32_t b;
        std::memcpy(&b, &x, 4);
        u32(b);
      } else {
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
      }
    }
  return f;
}

TEST(Dem, GeoTiffAreaOPunto) {
  prova::cartella_temporanea dir;
  for (bool reale : {true, false})
    for (int raster : {1, 2}) {
      const auto p = dir.path() / "modello.tif";
      prova::scrivi_file(p, geotiff(reale, 2, raster));
      geo::dem d;
      const auto e = geo::carica_dem(p.string(), d);
      ASSERT_FALSE(e) << e->messaggio;
      ASSERT_EQ(d.righe, 3u);
      ASSERT_EQ(d.colonne, 4u);
      // An area pixel's height stands at its centre, a point pixel's at its
      // corner.
      const double mezzo = raster == 1 ? 0.05 : 0;
      EXPECT_NEAR(*geo::quota_dem(d, 46.3 - mezzo, 9.0 + mezzo), 0, 1e-4);
      EXPECT_NEAR(*geo::quota_dem(d, 46.2 - mezzo, 9.1 + mezzo), 101, 1e-4);
      EXPECT_NEAR(*geo::quota_dem(d, 46.25 - mezzo, 9.15 + mezzo), 50.5 + 1, 1e-4);
      EXPECT_FALSE(geo::quota_dem(d, 46.1 - mezzo, 9.25 + mezzo)) << "beside the void";
      EXPECT_FALSE(geo::quota_dem(d, 46.31 - mezzo, 9.0 + mezzo)) << "north of the model";
    }
}

struct caso_dem {
  const char* nome;
  const char* file;
  std::string contenuto;
  int uscita;
  const char* luogo;
};

class DemErrato : public ::testing::TestWithParam<caso_dem> {};

TEST_P(DemErrato, UscitaEMessaggioColFileEIlLuogo) {
  const auto& c = GetParam();
  prova::cartella_temporanea dir;
  const auto p = dir.path() / c.file;
  if (std::string(c.nome) != "Mancante") prova::scrivi_file(p, c.contenuto);
  geo::dem d;
  const auto e = geo::carica_dem(p.string(), d);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->uscita, c.uscita) << e->messaggio;
  EXPECT_NE(e->messaggio.find(p.string()), std::string::npos) << e->messaggio;
  EXPECT_NE(e->messaggio.find(c.luogo), std::string::npos) << e->messaggio;
  EXPECT_TRUE(d.quote.empty());
  EXPECT_FALSE(geo::quota_dem(d, 46.2, 9.1));
}

INSTANTIATE_TEST_SUITE_P(
    Casi, DemErrato,
    ::testing::Values(
        caso_dem{"Mancante", "N46E009.hgt", "", 66, "cannot be opened"},
        caso_dem{"Vuoto", "N46E009.hgt", "", 65, "empty"},
        caso_dem{"HgtTroncato", "N46E009.hgt", std::string(1201 * 1200 * 2, '\0'), 65,
                 "2882400 bytes"},
        caso_dem{"HgtSenzaAngolo", "tile.hgt", std::string(1201 * 1201 * 2, '\0'), 65, "N46E009"},
        caso_dem{"AltroFormato", "quote.asc", "ncols 4\n", 65, ".hgt"},
        caso_dem{"NonTiff", "quote.tif", "not a tiff\n", 65, "header"},
        caso_dem{"TiffTroncato", "quote.tif", geotiff(true, 2, 1).substr(0, 100), 65, "header"},
        caso_dem{"Proiettato", "quote.tif", geotiff(true, 1, 1), 65, "GTModelTypeGeoKey"},
        caso_dem{"SenzaChiavi", "quote.tif",
                 geotiff(true, 2, 1).replace(8 + 2 + 12 * 12, 2, "\x01\x01"), 65,
                 "GeoKeyDirectory"}),
    [](const auto& i) { return std::string(i.param.nome); });

}  // namespace

#ifndef _WIN32
// `import` on the real extract, end to end: the line chosen by its stations,
// written as texts the check finds no error in, and the compiled plan within
// half a metre RMS and 2 m at most of the ways' geometry (to the route's last
// metre); an elevation model that cannot be read is named, with nothing
// written.
TEST(LineaOsm, ImportaLEstrattoReale) {
  const std::string estratto = std::string(SB_TESTDATA) + "/geo/liechtenstein-2013-08-03.osm.pbf";
  prova::cartella_temporanea d;
  const std::string dir = (d.path() / "li").string();
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", estratto, "--from", "Schaan-Vaduz", "--to", "Tisis", "--name",
                           "LI", "--out", dir, "--json"},
                          &out, &err),
            0)
      << err;
  const nlohmann::json j = nlohmann::json::parse(out);
  EXPECT_LE(j["deviation"]["rms"].get<double>(), 0.5) << out;
  EXPECT_LE(j["deviation"]["max"].get<double>(), 2.0) << out;
  EXPECT_EQ(j["stations"], 4) << out;
  prova::esegui(
      SB_TOOL_PATH,
      {"check", "--line", dir + "/LI_linea.txt", "--run", dir + "/LI_R00001-.txt", "--json"}, &out,
      &err);
  EXPECT_EQ(nlohmann::json::parse(out)["errors"], 0) << out;

  const std::string altrove = (d.path() / "dem").string();
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", estratto, "--from", "Schaan-Vaduz", "--to", "Tisis", "--name",
                           "LI", "--out", altrove, "--dem", (d.path() / "manca.hgt").string()},
                          nullptr, &err),
            66);
  EXPECT_NE(err.find("manca.hgt"), std::string::npos) << err;
  EXPECT_FALSE(std::filesystem::exists(altrove));
}
#endif
