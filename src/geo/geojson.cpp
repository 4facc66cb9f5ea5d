/*
 * Reads GeoJSON text into a track. lettore walks the parsed tree from the top object down through
 * FeatureCollections, Features and nested GeometryCollections. It appends every LineString and
 * MultiLineString position to one point list in document order, and turns every named Point into a
 * station. Each step returns false at the first malformed part, after sbaglio has emptied the
 * track and set error 65 with where the fault lies. leggi_geojson adds JSON syntax errors with
 * their line and column, and rejects a document that yields no line points.
 */
#include "geo/geojson.hpp"

#include <cmath>
#include <nlohmann/json.hpp>

namespace geo {
namespace {

using json = nlohmann::json;

// GeometryCollections within GeometryCollections are followed this deep.
constexpr int profondita_massima = 16;

struct lettore {
  const std::string& nome;
  lettura_traccia out;

  bool sbaglio(const std::string& dove, const std::string& perche) {
    // Clearing the track means a failed read never returns part of the points.
    out.t = {};
    out.errore = errore_traccia{65, nome + ": " + dove + ": " + perche};
    return false;
  }

  bool posizione(const json& c, const std::string& dove, punto_traccia& p) {
    if (!c.is_array() || c.size() < 2 || c.size() > 3 || !c[0].is_number() || !c[1].is_number() ||
        (c.size() == 3 && !c[2].is_number()))
      return sbaglio(
          dove,
          "a position is [longitude, latitude] or [longitude, latitude, elevation], in numbers");
    p.lon = c[0].get<double>();
    p.lat = c[1].get<double>();
    // Elevation is set only when a third number is given; otherwise quota stays unset.
    if (c.size() == 3) p.quota = c[2].get<double>();
    return true;
  }

  bool linea(const json& coord, const std::string& dove) {
    if (!coord.is_array()) return sbaglio(dove, "\"coordinates\" is not an array of positions");
    for (std::size_t i = 0; i < coord.size(); ++i) {
      punto_traccia p;
      if (!posizione(coord[i], dove + ", position " + std::to_string(i + 1), p)) return false;
      out.t.punti.push_back(p);
    }
    return true;
  }

  bool geometria(const json& g, const json* proprieta, const std::string& dove,
                 int profondita = 0) {
    // A null geometry, which a Feature may have, adds nothing and is no error.
    if (g.is_null()) return true;
    if (profondita > profondita_massima)
      return sbaglio(dove, "geometries nested more than 16 deep");
    if (!g.is_object() || !g.contains("type") || !g["type"].is_string())
      return sbaglio(dove, "a geometry is an object with a \"type\"");
    const std::string tipo = g["type"].get<std::string>();
    if (tipo == "GeometryCollection") {
      if (!g.contains("geometries") || !g["geometries"].is_array())
        return sbaglio(dove, "a GeometryCollection has a \"geometries\" array");
      for (std::size_t i = 0; i < g["geometries"].size(); ++i)
        if (!geometria(g["geometries"][i], proprieta, dove + ", geometry " + std::to_string(i + 1),
                       profondita + 1))
          return false;
      return true;
    }
    if (!g.contains("coordinates")) return sbaglio(dove, "the " + tipo + " has no \"coordinates\"");
    const json& c = g["coordinates"];
    if (tipo == "LineString") return linea(c, dove);
    if (tipo == "MultiLineString") {
      if (!c.is_array()) return sbaglio(dove, "\"coordinates\" is not an array of lines");
      for (std::size_t i = 0; i < c.size(); ++i)
        if (!linea(c[i], dove + ", line " + std::to_string(i + 1))) return false;
      return true;
    }
    if (tipo == "Point") {
      punto_traccia p;
      if (!posizione(c, dove, p)) return false;
      if (proprieta && proprieta->is_object()) {
        // name is tried before nome, and the first one that is a string names the station. A Point
        // with neither is still checked, but otherwise ignored.
        for (const char* k : {"name", "nome"}) {
          if (proprieta->contains(k) && (*proprieta)[k].is_string()) {
            out.t.stazioni.push_back({(*proprieta)[k].get<std::string>(), p.lat, p.lon});
            break;
          }
        }
      }
      return true;
    }
    return true;  // polygons and the like are not part of a line
  }

  bool oggetto(const json& o, const std::string& dove) {
    if (!o.is_object() || !o.contains("type") || !o["type"].is_string())
      return sbaglio(dove, "not a GeoJSON object (an object with a \"type\")");
    const std::string tipo = o["type"].get<std::string>();
    if (tipo == "FeatureCollection") {
      if (!o.contains("features") || !o["features"].is_array())
        return sbaglio(dove, "a FeatureCollection has a \"features\" array");
      for (std::size_t i = 0; i < o["features"].size(); ++i)
        if (!oggetto(o["features"][i], "feature " + std::to_string(i + 1))) return false;
      return true;
    }
    if (tipo == "Feature") {
      const json* p = o.contains("properties") ? &o["properties"] : nullptr;
      // A Feature with no geometry member is skipped.
      return !o.contains("geometry") || geometria(o["geometry"], p, dove);
    }
    // A bare geometry at the top level has no properties, so its Points give no stations.
    return geometria(o, nullptr, dove);
  }
};

}  // namespace

lettura_traccia leggi_geojson(const std::string& nome, std::string_view byte) {
  lettore l{nome, {}};
  json doc;
  try {
    doc = json::parse(byte.begin(), byte.end());
  } catch (const json::parse_error& e) {
    std::size_t riga = 1, colonna = 1;
    // Counts lines and columns over the bytes before the parser's reported position e.byte,
    // stopping at the end of the input.
    for (std::size_t i = 0; i + 1 < e.byte && i < byte.size(); ++i) {
      if (byte[i] == '\n')
        ++riga, colonna = 1;
      else
        ++colonna;
    }
    l.out.errore = errore_traccia{65, nome + ":" + std::to_string(riga) + ":" +
                                          std::to_string(colonna) + ": not well-formed JSON"};
    return l.out;
  }
  if (!l.oggetto(doc, "the document")) return l.out;
  // Stations alone do not make a track: with no line points, the stations are dropped too.
  if (l.out.t.punti.empty()) {
    l.out.errore =
        errore_traccia{65, nome + ": the GeoJSON holds no LineString or MultiLineString"};
    l.out.t = {};
  }
  return l.out;
}

}  // namespace geo
