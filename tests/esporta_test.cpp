// `export --dir`: a compiled package on the map, read back in each format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "support/fixture.hpp"
#include "tool/decodifica.hpp"

namespace {

namespace fs = std::filesystem;

// The route's first point must land on the anchor. These are the first two fields of ancora,
// checked to within 1e-8.
constexpr double lat0 = 45.07, lon0 = 7.35;
const char* const ancora = "45.07,7.35,290";

// What an exported document holds, whatever its format.
struct letto {
  double lat = 0, lon = 0;  // the route's first point
  std::size_t punti = 0;    // of the route
  // Counts by kind, as each format names them: GeoJSON's kind property, a GPX waypoint's type, or
  // the start of a KML description.
  std::map<std::string, std::size_t> per_tipo;
  std::vector<std::pair<long, long>> limiti;  // speed limit runs: from, to
};

letto da_geojson(const std::string& testo) {
  letto l;
  const auto j = nlohmann::json::parse(testo);
  // The first feature is taken as the route. GeoJSON puts longitude before latitude, hence [0][0]
  // for lon.
  const auto& route = j["features"][0]["geometry"]["coordinates"];
  l.punti = route.size();
  l.lon = route[0][0].get<double>(), l.lat = route[0][1].get<double>();
  for (const auto& f : j["features"]) {
    const auto& p = f["properties"];
    // Every feature is counted, the route's own kind included.
    ++l.per_tipo[p["kind"].get<std::string>()];
    if (p["kind"] == "speed_limit")
      l.limiti.emplace_back(p["route_metre"].get<long>(), p["to_metre"].get<long>());
  }
  return l;
}

letto da_gpx(const std::string& testo) {
  letto l;
  pugi::xml_document d;
  EXPECT_TRUE(d.load_string(testo.c_str()));
  const auto punti = d.select_nodes("/gpx/trk/trkseg/trkpt");
  l.punti = punti.size();
  l.lat = punti.first().node().attribute("lat").as_double();
  l.lon = punti.first().node().attribute("lon").as_double();
  // Waypoints are counted by their type child; one without it counts under the empty string.
  for (const auto& w : d.select_nodes("/gpx/wpt")) ++l.per_tipo[w.node().child_value("type")];
  return l;
}

letto da_kml(const std::string& testo) {
  letto l;
  pugi::xml_document d;
  EXPECT_TRUE(d.load_string(testo.c_str()));
  // KML coordinates are whitespace-separated tuples with comma-joined fields. Every tuple is
  // counted, but only the first is parsed.
  std::istringstream c(
      d.select_node("/kml/Document/Placemark/LineString/coordinates").node().child_value());
  std::string coppia;
  while (c >> coppia) {
    if (l.punti++ == 0) {
      // strtod stops at the comma, giving lon; lat is read from just past the first comma.
      l.lon = std::strtod(coppia.c_str(), nullptr);
      l.lat = std::strtod(coppia.c_str() + coppia.find(',') + 1, nullptr);
    }
  }
  for (const auto& p : d.select_nodes("/kml/Document/Placemark/description")) {
    const std::string t = p.node().child_value();
    // The kind is the text before " at route metre"; a description without it counts whole.
    ++l.per_tipo[t.substr(0, t.find(" at route metre"))];
  }
  return l;
}

std::size_t stazioni_della_corsa() {
  const auto& t = prova::embedded().s.tabella;
  std::size_t n = 0;
  // The tool's own ruolo_voce classes table entries 1 to primo_cartello, and each station adds the
  // bool's 0 or 1.
  for (int k = 1; k <= model::primo_cartello; ++k)
    n += tool::ruolo_voce(k, t[k]) == tool::ruolo::stazione;
  return n;
}

// The embedded scenario's package as `build` writes it, in each format: the
// route starts at the anchor, every station of the run is a named point, and
// signals and speed limits are there.
TEST(Esporta, IlPacchettoSullaMappa) {
  prova::cartella_temporanea d;
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"build", "--out", d.str()}, &out, &err), 0) << err;
  // The route length comes from the compiled table. It fixes both the expected point count and
  // where the last speed limit run must end.
  const std::size_t lunghezza =
      static_cast<std::size_t>(prova::embedded().s.tabella[model::voce_treno].valore2);
  struct formato {
    const char* nome;
    letto (*leggi)(const std::string&);
  };
  for (const formato f : {formato{"geojson", da_geojson}, {"gpx", da_gpx}, {"kml", da_kml}}) {
    SCOPED_TRACE(f.nome);
    const std::string file = (d.path() / (std::string("route.") + f.nome)).string();
    ASSERT_EQ(prova::esegui(SB_TOOL_PATH,
                            {"export", "--dir", d.str(), "--anchor", ancora, "--format", f.nome,
                             "--out", file},
                            &out, &err),
              0)
        << err;
    const std::string testo = prova::leggi_file(file);
    const letto l = f.leggi(testo);
    EXPECT_NEAR(l.lat, lat0, 1e-8);
    EXPECT_NEAR(l.lon, lon0, 1e-8);
    // The length over ten, rounded up, plus one: a length of 25 gives 3 + 1 = 4 points.
    EXPECT_EQ(l.punti, (lunghezza + 9) / 10 + 1);
    EXPECT_EQ(l.per_tipo.at("station"), stazioni_della_corsa());
    EXPECT_GT(l.per_tipo.at("signal"), 0u);
    EXPECT_GT(l.per_tipo.at("speed_limit"), 0u);
    // The same package gives the same bytes.
    ASSERT_EQ(prova::esegui(SB_TOOL_PATH,
                            {"export", "--dir", d.str(), "--anchor", ancora, "--format", f.nome,
                             "--out", "-"},
                            &out, &err),
              0);
    // --out - sends the document to standard output, which must match the written file byte for
    // byte.
    EXPECT_EQ(out, testo);
    // The speed limit runs cover the route from its origin to its end, each
    // starting where the one before ends.
    if (l.limiti.empty()) continue;
    EXPECT_EQ(l.limiti.front().first, 0);
    EXPECT_EQ(l.limiti.back().second, static_cast<long>(lunghezza));
    for (std::size_t k = 1; k < l.limiti.size(); ++k)
      EXPECT_EQ(l.limiti[k].first, l.limiti[k - 1].second);
  }
}

// A folder that is no package, or a package missing or damaged: a message
// that names what is wrong, the status the table gives, nothing written.
TEST(Esporta, CartellaSenzaPacchetto) {
  prova::cartella_temporanea d;
  // Four folders come from one built package: the package itself, an empty folder, a copy whose
  // .sim file is cut to 100 bytes, and a copy without its line file.
  const fs::path pacchetto = d.path() / "p", vuota = d.path() / "vuota", rotto = d.path() / "rotto",
                 senza_piano = d.path() / "senza_piano";
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"build", "--out", pacchetto.string()}), 0);
  fs::create_directory(vuota);
  fs::copy(pacchetto, rotto);
  fs::resize_file(rotto / "LORVENA-CASTIRO _R47093.sim", 100);
  fs::copy(pacchetto, senza_piano);
  fs::remove(senza_piano / "LORVENA-CASTIRO _linea.dat");
  // Two packages: one is chosen by --name and --code, as for plot.
  const fs::path due = d.path() / "due";
  fs::copy(pacchetto, due);
  const std::string dati = SB_TESTDATA;
  // A second package compiled into the copy leaves that folder holding two, so --dir alone cannot
  // choose there.
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"compile", "--line", dati + "/piccola_linea.txt", "--run",
                                         dati + "/piccola_corsa.txt", "--out", due.string(),
                                         "--name", "MONTE", "--code", "X1"}),
            0);
  std::string out;
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"export", "--dir", due.string(), "--name", "MONTE", "--code", "X1",
                           "--anchor", ancora, "--format", "gpx", "--out", "-"},
                          &out),
            0);
  EXPECT_NE(out.find("<name>MONTE_X1</name>"), std::string::npos) << out;
  struct caso {
    std::vector<std::string> args;
    int uscita;
    const char* messaggio;
  };
  const std::string p = pacchetto.string();
  // Each case gives the expected status and part of the message. A missing folder or file gives
  // 66, a cut .sim file 65 with an offset, and clashing or misplaced options 64.
  const caso casi[] = {
      {{"--dir", (d.path() / "manca").string()}, 66, "manca"},
      {{"--dir", vuota.string()}, 66, "LORVENA-CASTIRO _R47093.sim"},
      {{"--dir", rotto.string()}, 65, "LORVENA-CASTIRO _R47093.sim: offset "},
      {{"--dir", senza_piano.string()}, 66, "LORVENA-CASTIRO _linea.dat"},
      {{"--dir", p, "--name", "ALTRO"}, 66, "ALTRO_R47093.sim"},
      {{"--dir", due.string()},
       64,
       " holds 2 packages: give --name and --code of the one to export"},
      {{"--dir", p, "--line", "x.txt"}, 64, "give --dir or --line, not both"},
      {{"--line", "x.txt", "--code", "R1"}, 64, "--code goes with --dir"},
  };
  for (const caso& k : casi) {
    std::vector<std::string> args = {"export"};
    args.insert(args.end(), k.args.begin(), k.args.end());
    // Every case uses the same output path, and each checks afterwards that it is absent: a
    // failing export writes nothing.
    const std::string uscita = (d.path() / "route.geojson").string();
    for (const char* a : {"--anchor", ancora, "--format", "geojson", "--out"}) args.push_back(a);
    args.push_back(uscita);
    // args[2] is the value after the first option, the folder or line file the case is about.
    SCOPED_TRACE(args[2]);
    std::string out, err;
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH, args, &out, &err), k.uscita) << err;
    EXPECT_NE(err.find(k.messaggio), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(uscita));
  }
}

}  // namespace
