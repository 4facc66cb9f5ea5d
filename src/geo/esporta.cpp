/*
 * Turns a route and its marked points into the text of one of three map formats. linea_sulla_mappa
 * projects the plan's points back to latitude and longitude, keeping every passo-th point and the
 * last one; esporta then passes the line to the writer for the chosen format, which builds a JSON
 * or XML tree and serialises it. GPX and KML print coordinates with eight decimals, and GeoJSON's
 * numbers are first rounded to those same printed values. GPX and KML fold each marked point's
 * kind, route metre and properties into one description, while GeoJSON keeps them as separate
 * properties.
 */
#include "geo/esporta.hpp"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

namespace geo {
namespace {

// Eight fixed decimals: a latitude or longitude has at most three integer digits and a sign, so it
// fits the 32-byte buffer with room to spare.
std::string gradi(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.8f", v);
  return b;
}

// A coordinate as GPX and KML write it (8 decimals, about a millimetre), for
// GeoJSON's numbers: every system then writes the same ones, whatever the
// last bits of its maths library's results.
double come_scritto(double v) { return std::strtod(gradi(v).c_str(), nullptr); }

// A property's value: a whole number as a JSON number, anything else as text.
nlohmann::json valore_json(const std::string& v) {
  // A leading minus is skipped by the digit test, and at most 10 characters keeps the value within
  // a long long. So "-123" becomes -123 and "007" becomes 7, while "12.5", "-" and "" stay text.
  const std::size_t cifre = v.rfind('-', 0) == 0 ? 1 : 0;
  if (v.size() > cifre && v.size() <= 10 &&
      v.find_first_not_of("0123456789", cifre) == std::string::npos)
    return std::stoll(v);
  return v;
}

std::string in_geojson(const std::string& nome, const std::vector<punto_mappa>& linea,
                       const std::vector<segno_mappa>& segni) {
  nlohmann::json coord = nlohmann::json::array();
  // GeoJSON orders a position as longitude, then latitude.
  for (const punto_mappa& p : linea) coord.push_back({come_scritto(p.lon), come_scritto(p.lat)});
  nlohmann::json features = nlohmann::json::array();
  // The route is the first feature, and each marked point follows as a Point feature in input
  // order.
  features.push_back({{"type", "Feature"},
                      {"properties", {{"name", nome}, {"kind", "route"}}},
                      {"geometry", {{"type", "LineString"}, {"coordinates", coord}}}});
  for (const segno_mappa& s : segni) {
    nlohmann::json p = {{"name", s.nome}, {"kind", s.tipo}, {"route_metre", s.metro}};
    // Properties are set after name, kind and route_metre, so a property with one of those keys
    // replaces that value.
    for (const auto& [k, v] : s.proprieta) p[k] = valore_json(v);
    features.push_back({{"type", "Feature"},
                        {"properties", p},
                        {"geometry",
                         {{"type", "Point"},
                          {"coordinates", {come_scritto(s.dove.lon), come_scritto(s.dove.lat)}}}}});
  }
  return nlohmann::json{{"type", "FeatureCollection"}, {"features", features}}.dump(1) + "\n";
}

std::string scrivi_xml(const pugi::xml_document& d) {
  std::ostringstream o;
  // Two-space indentation and UTF-8, after the declaration that radice adds.
  d.save(o, "  ", pugi::format_default, pugi::encoding_utf8);
  return o.str();
}

// A document that starts with its XML declaration (UTF-8).
pugi::xml_node radice(pugi::xml_document& d, const char* nome) {
  auto decl = d.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  return d.append_child(nome);
}

std::string descrizione(const segno_mappa& s) {
  // For example, a signal at metre 1200 with the property aspect red reads "signal at route metre
  // 1200; aspect red".
  std::string t = s.tipo + " at route metre " + std::to_string(s.metro);
  for (const auto& [k, v] : s.proprieta) t += "; " + k + " " + v;
  return t;
}

std::string in_gpx(const std::string& nome, const std::vector<punto_mappa>& linea,
                   const std::vector<segno_mappa>& segni) {
  pugi::xml_document d;
  auto gpx = radice(d, "gpx");
  gpx.append_attribute("version") = "1.1";
  gpx.append_attribute("creator") = "scenario-tool";
  gpx.append_attribute("xmlns") = "http://www.topografix.com/GPX/1/1";
  // Waypoints come before the track, as GPX 1.1 orders the children of gpx; the whole line is one
  // segment.
  for (const segno_mappa& s : segni) {
    auto w = gpx.append_child("wpt");
    w.append_attribute("lat") = gradi(s.dove.lat).c_str();
    w.append_attribute("lon") = gradi(s.dove.lon).c_str();
    w.append_child("name").text() = s.nome.c_str();
    w.append_child("desc").text() = descrizione(s).c_str();
    w.append_child("type").text() = s.tipo.c_str();
  }
  auto trk = gpx.append_child("trk");
  trk.append_child("name").text() = nome.c_str();
  auto seg = trk.append_child("trkseg");
  for (const punto_mappa& p : linea) {
    auto q = seg.append_child("trkpt");
    q.append_attribute("lat") = gradi(p.lat).c_str();
    q.append_attribute("lon") = gradi(p.lon).c_str();
  }
  return scrivi_xml(d);
}

std::string in_kml(const std::string& nome, const std::vector<punto_mappa>& linea,
                   const std::vector<segno_mappa>& segni) {
  pugi::xml_document d;
  auto kml = radice(d, "kml");
  kml.append_attribute("xmlns") = "http://www.opengis.net/kml/2.2";
  auto doc = kml.append_child("Document");
  doc.append_child("name").text() = nome.c_str();
  auto pm = doc.append_child("Placemark");
  pm.append_child("name").text() = nome.c_str();
  std::string c;
  // KML coordinates are longitude,latitude pairs separated by spaces, with a space also left after
  // the last pair.
  for (const punto_mappa& p : linea) c += gradi(p.lon) + "," + gradi(p.lat) + " ";
  pm.append_child("LineString").append_child("coordinates").text() = c.c_str();
  for (const segno_mappa& s : segni) {
    auto p = doc.append_child("Placemark");
    p.append_child("name").text() = s.nome.c_str();
    p.append_child("description").text() = descrizione(s).c_str();
    p.append_child("Point").append_child("coordinates").text() =
        (gradi(s.dove.lon) + "," + gradi(s.dove.lat)).c_str();
  }
  return scrivi_xml(d);
}

}  // namespace

std::optional<formato_esportazione> formato_esportazione_di(std::string_view nome) {
  if (nome == "geojson") return formato_esportazione::geojson;
  if (nome == "gpx") return formato_esportazione::gpx;
  if (nome == "kml") return formato_esportazione::kml;
  return std::nullopt;
}

std::vector<punto_mappa> linea_sulla_mappa(const std::vector<punto_piano>& piano, const ancora& a,
                                           std::size_t passo) {
  const proiezione pr(a);
  std::vector<punto_mappa> out;
  // A step of zero would never advance, so it is taken as one.
  if (passo == 0) passo = 1;
  for (std::size_t j = 0; j < piano.size(); j += passo) {
    punto_mappa m;
    pr.alla_mappa(piano[j], m.lat, m.lon);
    out.push_back(m);
    // When the next step would pass the end and this point is not the last, the last point is
    // added. With passo 4, 10 points give 0, 4, 8 and 9, while 9 points give only 0, 4 and 8. An
    // empty plan gives an empty line.
    if (j + passo >= piano.size() && j + 1 != piano.size()) {
      pr.alla_mappa(piano.back(), m.lat, m.lon);
      out.push_back(m);
    }
  }
  return out;
}

std::string esporta(formato_esportazione f, const std::string& nome,
                    const std::vector<punto_mappa>& linea, const std::vector<segno_mappa>& segni) {
  switch (f) {
    case formato_esportazione::geojson:
      return in_geojson(nome, linea, segni);
    case formato_esportazione::gpx:
      return in_gpx(nome, linea, segni);
    case formato_esportazione::kml:
      return in_kml(nome, linea, segni);
  }
  // Reached only by a value outside the three enumerators, and the result is then empty text.
  return {};
}

}  // namespace geo
