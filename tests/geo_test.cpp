// The import of a real line: the embedded line's compiled plan laid on the
// map at a known anchor, read back as a track (exact, and with the scatter of
// a GPS receiver), fitted, written, compiled again and set against the
// original.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "checks/controllo.hpp"
#include "geo/importazione.hpp"
#include "geo/proiezione.hpp"
#include "lsp/esportata.hpp"
#include "support/fixture.hpp"

namespace {

using namespace geo;

const ancora ancora_prova{45.07, 7.35, 290.0};

struct rumore {
  double piano = 0;  // horizontal RMS error (m)
  double quota = 0;  // elevation standard deviation (m)
};

// A standard normal deviate from two uniform ones (the same on every system).
double normale(std::mt19937_64& g) {
  const double u1 = (static_cast<double>(g() >> 11) + 0.5) / 9007199254740992.0;
  const double u2 = static_cast<double>(g() >> 11) / 9007199254740992.0;
  return std::sqrt(-2 * std::log(u1)) * std::cos(2 * 3.14159265358979323846 * u2);
}

struct originale {
  traccia esatta, misurata;
  std::vector<std::int32_t> pendenza;  // per cell
  std::vector<std::int32_t> stazioni;  // route metres
  std::size_t righe = 0;               // curve and gradient rows
};

// The embedded line as a track: a point every 10 route metres, its elevation
// from the cells' gradients, the stations of its run as named points.
originale dalla_linea(rumore r, std::uint64_t seme) {
  const prova::compilato& c = prova::embedded();
  const proiezione pr(ancora_prova);
  originale o;
  const std::int64_t l = c.s.tabella[model::voce_treno].valore2;
  std::mt19937_64 g(seme);
  double z = 300;
  std::vector<double> quota(static_cast<std::size_t>(l + 1));
  for (std::int64_t m = 0; m <= l; ++m) {
    quota[static_cast<std::size_t>(m)] = z;
    const model::cella* k = c.s.celle.at(m / 50);
    z += (static_cast<int>(k->pendenza) - 100) / 1000.0;
  }
  for (std::int64_t c2 = 0; c2 * 50 < l; ++c2)
    o.pendenza.push_back(static_cast<int>(c.s.celle.at(c2)->pendenza) - 100);
  for (std::int64_t m = 0; m <= l; m += 10) {
    double lat = 0, lon = 0;
    pr.alla_mappa({c.piano.x(m), c.piano.y(m)}, lat, lon);
    o.esatta.punti.push_back({lat, lon, quota[static_cast<std::size_t>(m)]});
    const double s = r.piano / std::sqrt(2.0);
    pr.alla_mappa({c.piano.x(m) + s * normale(g), c.piano.y(m) + s * normale(g)}, lat, lon);
    o.misurata.punti.push_back(
        {lat, lon, quota[static_cast<std::size_t>(m)] + r.quota * normale(g)});
  }
  for (std::int32_t slot = 1; slot < 80; ++slot) {
    const auto& v = c.s.tabella[slot];
    if (v.testo.empty()) break;
    const std::int64_t p = v.valore3;
    double lat = 0, lon = 0;
    pr.alla_mappa({c.piano.x(p), c.piano.y(p)}, lat, lon);
    o.misurata.stazioni.push_back({"S" + std::to_string(slot), lat, lon});
    o.stazioni.push_back(static_cast<std::int32_t>(p));
  }
  o.righe = 122 + 445;
  return o;
}

struct figure {
  scarto piano;
  double celle_uguali = 0, celle_entro_1 = 0;
  std::int32_t stazione_peggiore = 0;
  std::size_t righe = 0;
};

figure giro(const originale& o) {
  figure f;
  const esito_importazione e = importa(o.misurata, "track.gpx", {});
  EXPECT_FALSE(e.errore) << (e.errore ? e.errore->messaggio : "");
  EXPECT_EQ(e.codice_compilazione, 0);
  std::int32_t codice = 0;
  auto piano = piano_compilato(e.testo_linea, codice);
  EXPECT_TRUE(piano);
  if (!piano) return f;
  f.piano = misura_scarto(*piano, traccia_al_piano(o.esatta, e.linea.a));
  const prova::compilato c = prova::compila(e.testo_linea, e.testo_treno);
  std::size_t uguali = 0, entro = 0, n = 0;
  for (std::size_t i = 0; i < o.pendenza.size(); ++i) {
    const model::cella* k = c.s.celle.at(static_cast<std::int64_t>(i));
    if (k == nullptr || static_cast<std::int64_t>(i) >= c.s.celle.D() - 2) break;
    const int g = static_cast<int>(k->pendenza) - 100;
    ++n;
    uguali += g == o.pendenza[i];
    entro += std::abs(g - o.pendenza[i]) <= 1;
  }
  f.celle_uguali = static_cast<double>(uguali) / static_cast<double>(n);
  f.celle_entro_1 = static_cast<double>(entro) / static_cast<double>(n);
  EXPECT_EQ(e.dati.stazioni.size(), o.stazioni.size());
  for (std::size_t i = 0; i < std::min(o.stazioni.size(), e.dati.stazioni.size()); ++i)
    f.stazione_peggiore =
        std::max(f.stazione_peggiore, std::abs(e.dati.stazioni[i].posizione - o.stazioni[i]));
  f.righe = e.dati.curve.size() + e.dati.pendenze.size();
  // The pair passes the check without an error.
  checks::testi_autore t;
  t.linea.presente = t.treno.presente = true;
  t.linea.byte = e.testo_linea;
  t.treno.byte = e.testo_treno;
  EXPECT_EQ(checks::controlla(t).errori, 0);
  std::printf(
      "round trip: lateral rms %.3f p95 %.3f max %.3f at %d; cells equal %.4f within 1 %.4f; worst "
      "station %d m; rows %zu "
      "(curves %zu); L %d\n",
      f.piano.rms, f.piano.p95, f.piano.max, f.piano.metro_max, f.celle_uguali, f.celle_entro_1,
      f.stazione_peggiore, f.righe, e.dati.curve.size(), e.dati.lunghezza);
  return f;
}

TEST(Importa, GiroEsatto) {
  const figure f = giro(dalla_linea({}, 1));
  EXPECT_LE(f.piano.max, 0.5);
  EXPECT_GE(f.celle_uguali, 0.99);
  EXPECT_LE(f.stazione_peggiore, 50);
}

// GPS scatter of 3 m (horizontal RMS) at every point, 10 m apart, and 5 m
// on the elevation: the plan stays on the real line, every station in its
// cell, and no more than 1.5 times the original rows. (The gradient is not
// yet within 1 per mille in 95 % of cells: 5 m of scatter every 10 m leaves
// the steep, quickly changing stretches of the line's second half blurred.)
TEST(Importa, GiroConRumore) {
  const figure f = giro(dalla_linea({3.0, 5.0}, 7));
  EXPECT_LE(f.piano.rms, 1.5);
  EXPECT_LE(f.piano.max, 4.0);
  EXPECT_LE(f.stazione_peggiore, 50);
  EXPECT_LE(f.righe, 850u);
  EXPECT_GE(f.celle_entro_1, 0.74);
}

}  // namespace

// The tool run as a program, where the tests can start one (not in the
// Windows build: scripts/windows-test.sh runs scenario-tool.exe's import,
// export and compare under Wine against the Linux tool's).
#ifndef _WIN32
namespace {

std::string gpx(const std::string& punti) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\">\n<trk><trkseg>\n" + punti +
         "</trkseg></trk>\n</gpx>\n";
}

std::string punti_dritti(double lat0, double lon0, int n, double passo_lat) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char b[96];
    std::snprintf(b, sizeof b, "<trkpt lat=\"%.7f\" lon=\"%.7f\"/>\n", lat0 + i * passo_lat, lon0);
    s += b;
  }
  return s;
}

// Every bad track ends the import with its status and a message that names
// the file (and the place, where there is one), and writes nothing.
TEST(Importa, TracceSbagliate) {
  const std::string buono = punti_dritti(45, 7, 200, 0.0001);
  const struct {
    const char* caso;
    const char* file;
    std::string testo;
    int uscita;
    const char* messaggio;
  } casi[] = {
      {"malformed GPX", "t.gpx", "<gpx><trk><trkseg><trkpt lat=\"45\" lon=\"7\"></trk>", 65,
       "t.gpx:1:"},
      {"truncated GPX", "t.gpx", gpx(buono).substr(0, 300), 65, "not well-formed XML"},
      {"not GPX", "t.gpx", "<kml/>", 65, "not a GPX file"},
      {"empty track", "t.gpx", gpx(""), 65, "holds no track point"},
      {"one point", "t.gpx", gpx(punti_dritti(45, 7, 1, 0)), 65, "a single place"},
      {"NaN latitude", "t.gpx", gpx(buono + "<trkpt lat=\"nan\" lon=\"7\"/>\n"), 65,
       "point 201: coordinates nan"},
      {"absurd longitude", "t.gpx", gpx(buono + "<trkpt lat=\"45\" lon=\"720\"/>\n"), 65,
       "point 201: coordinates"},
      {"no latitude", "t.gpx", gpx("<trkpt lon=\"7\"/>\n"), 65,
       "t.gpx:4:2: <trkpt> has no latitude"},
      {"at the pole", "t.gpx", gpx(punti_dritti(89.9, 7, 3, 0.00001)), 65,
       "point 1: latitude 89.9"},
      {"gap", "t.gpx", gpx(buono + punti_dritti(46, 7, 2, 0.0001)), 65, "point 201: it lies"},
      {"self-crossing", "t.gpx",
       gpx(punti_dritti(45, 7, 100, 0.0001) +
           "<trkpt lat=\"45.0099\" lon=\"7.01\"/><trkpt lat=\"45.005\" lon=\"7.01\"/>"
           "<trkpt lat=\"45.005\" lon=\"6.99\"/>"),
       65, "crosses itself"},
      {"too short", "t.gpx", gpx(punti_dritti(45, 7, 3, 0.0001)), 65, "at least 500 m"},
      {"malformed GeoJSON", "t.geojson", "{\"type\": \"Feature\", ", 65, "t.geojson:1:"},
      {"GeoJSON without a line", "t.geojson", "{\"type\": \"FeatureCollection\", \"features\": []}",
       65, "no LineString"},
      {"GeoJSON bad position", "t.geojson",
       "{\"type\": \"LineString\", \"coordinates\": [[7, 45], [7, \"x\"]]}", 65, "position 2"},
      {"GeoJSON nested deep", "t.geojson",
       [] {
         std::string s;
         for (int i = 0; i < 100000; ++i)
           s += "{\"type\": \"GeometryCollection\", \"geometries\": [";
         s += "{\"type\": \"LineString\", \"coordinates\": []}";
         for (int i = 0; i < 100000; ++i) s += "]}";
         return s;
       }(),
       65, "nested more than 16 deep"},
#ifdef SB_GEO_OSM
      {"OpenStreetMap", "t.osm", "<osm/>", 65, "t.osm: line 1: not OpenStreetMap XML"},
#else
      {"OpenStreetMap", "t.osm", "<osm/>", 64, "OpenStreetMap input is not in this build"},
#endif
      {"unknown format", "t.txt", "x", 64, "not a track file"},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.caso);
    prova::cartella_temporanea d;
    const auto file = d.path() / c.file;
    prova::scrivi_file(file, c.testo);
    const auto uscita = d.path() / "out";
    std::string out, err;
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                            {"import", file.string(), "--name", "L", "--out", uscita.string()},
                            &out, &err),
              c.uscita);
    EXPECT_NE(err.find(c.messaggio), std::string::npos) << err;
    EXPECT_NE(err.find(c.file), std::string::npos) << err;
    EXPECT_FALSE(std::filesystem::exists(uscita));
  }
}

// A receiver's scatter may tangle a few neighbouring points (one thrown
// back past the one before it): the track is still a line. A crossing of
// track far apart along it is not.
TEST(Importa, IntreccioLocaleNonEUnIncrocio) {
  traccia t;
  for (int i = 0; i < 100; ++i) t.punti.push_back({45 + i * 0.0001, 7.0, std::nullopt});
  // Point 51 lies 8 m back, beside the line: segments 49-50 and 51-52 cross.
  t.punti[51] = {45 + 49.9 * 0.0001, 7.00003, std::nullopt};
  EXPECT_FALSE(controlla_traccia(t, "t.gpx"));
  traccia giro = t;
  giro.punti.resize(60);
  giro.punti.push_back({45 + 60 * 0.0001, 7.001, std::nullopt});
  giro.punti.push_back({45 + 30 * 0.0001, 6.999, std::nullopt});
  const auto e = controlla_traccia(giro, "t.gpx");
  ASSERT_TRUE(e);
  EXPECT_NE(e->messaggio.find("crosses itself"), std::string::npos) << e->messaggio;
}

// A file that cannot be read, and one too large to read, are named; nothing
// is written either way.
TEST(Importa, FileIlleggibiliOTroppoGrandi) {
  prova::cartella_temporanea d;
  const auto grande = d.path() / "grande.gpx";
  { std::ofstream(grande) << "<gpx>"; }
  std::filesystem::resize_file(grande, 2ull << 30);  // sparse: no disk taken
  const auto uscita = d.path() / "out";
  std::string err;
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", grande.string(), "--name", "L", "--out", uscita.string()},
                          nullptr, &err),
            65);
  EXPECT_NE(err.find("grande.gpx: 2048 MiB"), std::string::npos) << err;
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", (d.path() / "manca.gpx").string(), "--name", "L", "--out",
                           uscita.string()},
                          nullptr, &err),
            66);
  EXPECT_NE(err.find("manca.gpx"), std::string::npos) << err;
#ifndef SB_GEO_OSM
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", grande.string(), "--name", "L", "--out", uscita.string(),
                           "--dem", "x.hgt"},
                          nullptr, &err),
            64);
  EXPECT_NE(err.find("--dem is not in this build"), std::string::npos) << err;
#endif
  EXPECT_FALSE(std::filesystem::exists(uscita));
}

}  // namespace

namespace {

std::string come_gpx(const traccia& t) {
  std::string s =
      "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" creator=\"t\" "
      "xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
  char b[160];
  for (const stazione_traccia& w : t.stazioni) {
    std::snprintf(b, sizeof b, "<wpt lat=\"%.9f\" lon=\"%.9f\"><name>%s</name></wpt>\n", w.lat,
                  w.lon, w.nome.c_str());
    s += b;
  }
  s += "<trk><trkseg>\n";
  for (const punto_traccia& p : t.punti) {
    std::snprintf(b, sizeof b, "<trkpt lat=\"%.9f\" lon=\"%.9f\"><ele>%.3f</ele></trkpt>\n", p.lat,
                  p.lon, p.quota.value_or(0));
    s += b;
  }
  return s + "</trkseg></trk>\n</gpx>\n";
}

// The chain an author follows: import a track, check the pair, put the
// compiled route back on the map at the anchor import printed, and measure
// it against the track. The anchor carries plan point 0 and the plan's
// heading: the exported route lies on the track, in every format.
TEST(Importa, EsportaEConfrontaAllAncora) {
  const originale o = dalla_linea({}, 1);
  traccia t = o.esatta;
  t.stazioni = o.misurata.stazioni;
  prova::cartella_temporanea d;
  const std::string gpx = (d.path() / "valle.gpx").string(), dir = (d.path() / "out").string();
  prova::scrivi_file(gpx, come_gpx(t));
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"import", gpx, "--name", "VALLE", "--out", dir, "--json"},
                          &out, &err),
            0)
      << err;
  const auto j = nlohmann::json::parse(out);
  char ancora[128];
  std::snprintf(ancora, sizeof ancora, "%.10f,%.10f,%.10f", j["anchor"]["lat"].get<double>(),
                j["anchor"]["lon"].get<double>(), j["anchor"]["heading"].get<double>());
  EXPECT_NEAR(j["anchor"]["heading"].get<double>(), ancora_prova.direzione, 1e-3);
  EXPECT_EQ(j["check"]["errors"], 0);
  EXPECT_EQ(j["stations"], o.stazioni.size());
  const std::string linea = dir + "/VALLE_linea.txt";
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH, {"check", "--line", linea, "--run", dir + "/VALLE_R00001-.txt"},
                    &out, &err),
      0)
      << err;
  for (const char* formato : {"geojson", "gpx", "kml"}) {
    SCOPED_TRACE(formato);
    const std::string file = (d.path() / (std::string("route.") + formato)).string();
    ASSERT_EQ(prova::esegui(SB_TOOL_PATH,
                            {"export", "--line", linea, "--anchor", ancora, "--format", formato,
                             "--out", file},
                            &out, &err),
              0)
        << err;
    if (std::string(formato) == "kml") {
      EXPECT_NE(prova::leggi_file(file).find("<LineString>"), std::string::npos);
      continue;
    }
    // The exported route read back as a track: the plan lies on it.
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                            {"compare", "--line", linea, "--track", file, "--anchor", ancora,
                             "--tolerance", "0.1"},
                            &out, &err),
              0)
        << out << err;
  }
  // Against the track itself: within half a metre, not within a tenth.
  EXPECT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"compare", "--line", linea, "--track", gpx, "--anchor", ancora,
                           "--tolerance", "0.5"},
                          &out, &err),
            0)
      << out << err;
  // The table's rows, one per kilometre of route from 0, then the overall line.
  {
    std::istringstream righe(out);
    std::string riga;
    std::getline(righe, riga);
    int km = 0;
    while (std::getline(righe, riga) && riga.rfind("overall", 0) != 0)
      EXPECT_EQ(riga.substr(0, riga.find(' ')), std::to_string(km++)) << riga;
    EXPECT_GT(km, 100);
  }
  EXPECT_EQ(
      prova::esegui(SB_TOOL_PATH,
                    {"compare", "--line", linea, "--track", gpx, "--tolerance", "0.1"}, &out, &err),
      1);
  EXPECT_NE(out.find("passes the tolerance"), std::string::npos) << out;
}

}  // namespace

namespace {

// A track dropped onto the page: the texts, the report and the message are
// import's own, as the verb gives them run in the track's folder.
TEST(ImportaPagina, ComeIlVerbo) {
  const std::filesystem::path geo = std::filesystem::path(SB_TESTDATA) / "geo";
  prova::cartella_temporanea d;
  const std::string dir = (d.path() / "out").string();
  std::string out, err;
  ASSERT_EQ(prova::esegui(SB_TOOL_PATH, {"import", "valle.gpx", "--name", "valle", "--out", dir},
                          &out, &err, geo.string()),
            0)
      << err;
  const std::string gpx = prova::leggi_file(geo / "valle.gpx");
  const auto j = nlohmann::json::parse(tool::importa_pagina("valle.gpx", gpx));
  EXPECT_EQ(j["status"], 0);
  EXPECT_TRUE(j["error"].is_null());
  EXPECT_EQ(j["name"], "valle");
  EXPECT_EQ(j["line"]["name"], "valle_linea.txt");
  EXPECT_EQ(j["run"]["name"], "valle_R00001-.txt");
  EXPECT_EQ(j["line"]["base64"], tool::base64(prova::leggi_file(dir + "/valle_linea.txt")));
  EXPECT_EQ(j["run"]["base64"], tool::base64(prova::leggi_file(dir + "/valle_R00001-.txt")));
  EXPECT_EQ(j["text"], out.substr(out.find('\n') + 1));
  EXPECT_EQ(j["report"]["too_tight"].size(), 1u);

  ASSERT_EQ(prova::esegui(SB_TOOL_PATH,
                          {"import", "valle.gpx", "--name", "valle", "--out", dir, "--json"}, &out,
                          &err, geo.string()),
            0);
  auto nativo = nlohmann::json::parse(out);
  EXPECT_EQ(nativo["files"][0], dir + "/valle_linea.txt");
  nativo["files"] = {"valle_linea.txt", "valle_R00001-.txt"};
  EXPECT_EQ(j["report"], nativo);
}

TEST(ImportaPagina, TracceSenzaLinea) {
  const struct {
    const char* file;
    const char* testo;
    int uscita;
  } casi[] = {
      {"rotta.gpx", "<gpx><trk><trkseg><trkpt lat=\"45\" lon=\"7\"></trk>", 65},
      {"corta.geojson", "{\"type\": \"LineString\", \"coordinates\": [[7, 45], [7.001, 45]]}", 65},
      {"linea.txt", "x", 64},
  };
  for (const auto& c : casi) {
    SCOPED_TRACE(c.file);
    prova::cartella_temporanea d;
    prova::scrivi_file(d.path() / c.file, c.testo);
    std::string err;
    EXPECT_EQ(prova::esegui(SB_TOOL_PATH, {"import", c.file, "--name", "x", "--out", "out"},
                            nullptr, &err, d.path().string()),
              c.uscita);
    const auto j = nlohmann::json::parse(tool::importa_pagina(c.file, c.testo));
    EXPECT_EQ(j["status"], c.uscita);
    if (c.uscita == 65) {
      EXPECT_EQ("scenario-tool import: " + j["error"].get<std::string>() + "\n", err);
    }
    EXPECT_FALSE(j.contains("line"));
  }
  // OpenStreetMap is read from its path only.
  EXPECT_EQ(nlohmann::json::parse(tool::importa_pagina("l.osm", "<osm/>"))["status"], 64);
}

// The scenario is named after the track's file, when its stem makes a name
// `import --name` takes.
TEST(ImportaPagina, NomeDallaTraccia) {
  const std::string gpx =
      prova::leggi_file(std::filesystem::path(SB_TESTDATA) / "geo" / "valle.gpx");
  const std::pair<std::string, std::string> casi[] = {
      {"valle.gpx", "valle"},
      {"Val d'Ossola 2.gpx", "Val d'Ossola 2"},
      {"\xd0\x9b\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.gpx", "track"},  // Cyrillic: not in Windows-1252
      {".gpx", "track"},
      {std::string(300, 'a') + ".gpx", "track"},
  };
  for (const auto& [file, nome] : casi) {
    const auto j = nlohmann::json::parse(tool::importa_pagina(file, gpx));
    EXPECT_EQ(j["name"], nome) << file;
    EXPECT_EQ(j["line"]["name"], nome + "_linea.txt") << file;
  }
}

}  // namespace
#endif
