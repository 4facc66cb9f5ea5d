/*
 * Reads a real track. formato_di tells the format from the path's ending, and leggi_traccia
 * refuses unknown formats. It passes OpenStreetMap paths to the OSM reader where the build has it,
 * or reads GPX or GeoJSON whole through the file system into traccia_da_byte, then can replace
 * heights from an elevation model. Failures come back in lettura_traccia's errore with an exit
 * status. The helpers round and format report numbers, parse an anchor text and load a line
 * description's bytes.
 */
#include "tool/tracce.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/uscite.hpp"

#ifdef SB_GEODATI
#include "geo/geojson.hpp"
#include "geo/gpx.hpp"
#endif
#ifdef SB_GEO_OSM
#include "geo/dem.hpp"
#include "geo/osm.hpp"
#endif

namespace tool {
namespace {

// Only s is lowered, so coda must be written in lower case: "RUN.GPX" ends with ".gpx".
bool finisce(const std::string& s, std::string_view coda) {
  if (s.size() < coda.size()) return false;
  return std::equal(
      coda.begin(), coda.end(), s.end() - static_cast<std::ptrdiff_t>(coda.size()),
      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

std::string numero_fmt(const char* formato, double v) {
  char b[64];
  // The result is cut at 63 characters.
  std::snprintf(b, sizeof b, formato, v);
  return b;
}

double arrotondato(double v, int decimali) {
  // Beyond 1e15 a double has no decimals left to round (and NaN and the
  // infinities stay what they are).
  if (!std::isfinite(v) || std::fabs(v) >= 1e15) return v;
  char b[64];
  // Rounds through the decimal text: 1.23456 with 3 decimals prints "1.235" and reads back as the
  // double nearest 1.235.
  std::snprintf(b, sizeof b, "%.*f", decimali, v);
  return std::strtod(b, nullptr);
}

formato_traccia formato_di(const std::string& percorso) {
  if (finisce(percorso, ".gpx")) return formato_traccia::gpx;
  if (finisce(percorso, ".geojson") || finisce(percorso, ".json")) return formato_traccia::geojson;
  // ".osm.pbf" ends with ".pbf" and is taken here.
  if (finisce(percorso, ".osm") || finisce(percorso, ".pbf")) return formato_traccia::osm;
  return formato_traccia::ignoto;
}

#ifdef SB_GEODATI
namespace {

// The track of a GPX or GeoJSON file, read whole through the file system.
geo::lettura_traccia leggi_gpx_o_geojson(platform::file_system& fs, const std::string& percorso) {
  geo::lettura_traccia out;
  const std::string nome = per_terminale(percorso);
  platform::errore_file e;
  auto file = fs.apri(percorso, e);
  if (!file) {
    out.errore = geo::errore_traccia{uscita_ingresso, per_terminale(e.testo())};
    return out;
  }
  // The size is checked before the buffer is allocated; the message gives whole MiB, rounded down
  // by the shift.
  if (file->dimensione() > dimensione_traccia_massima) {
    out.errore =
        geo::errore_traccia{uscita_dati, nome + ": " + std::to_string(file->dimensione() >> 20) +
                                             " MiB: a track file is read up to 512 MiB"};
    return out;
  }
  std::string byte(static_cast<std::size_t>(file->dimensione()), '\0');
  for (std::size_t fatti = 0; fatti < byte.size();) {
    std::size_t letti = 0;
    if (!file->leggi_a(fatti, byte.data() + fatti, byte.size() - fatti, letti, e)) {
      out.errore = geo::errore_traccia{uscita_ingresso, per_terminale(e.testo())};
      return out;
    }
    // A read that returns no bytes before the buffer is full means the file ended before its
    // reported size; without this check the loop would never end.
    if (letti == 0) {
      out.errore =
          geo::errore_traccia{uscita_ingresso, nome + ": the file grew shorter while it was read"};
      return out;
    }
    fatti += letti;
  }
  // The path, not the bytes, chooses the reader.
  return traccia_da_byte(percorso, byte);
}

}  // namespace

geo::lettura_traccia traccia_da_byte(const std::string& percorso, const std::string& byte) {
  const std::string nome = per_terminale(percorso);
  switch (formato_di(percorso)) {
    case formato_traccia::gpx:
      return geo::leggi_gpx(nome, byte);
    case formato_traccia::geojson:
      return geo::leggi_geojson(nome, byte);
    default: {
      geo::lettura_traccia out;
      out.errore = geo::errore_traccia{
          uscita_uso, nome + ": not a track file read from its bytes (.gpx, .geojson, .json)"};
      return out;
    }
  }
}

geo::lettura_traccia leggi_traccia(platform::file_system& fs, const std::string& percorso,
                                   const scelta_traccia& s) {
  const formato_traccia f = formato_di(percorso);
  if (f == formato_traccia::ignoto) {
    geo::lettura_traccia out;
    out.errore = geo::errore_traccia{
        uscita_uso, per_terminale(percorso) +
                        ": not a track file this tool reads (.gpx, .geojson, .json, "
                        ".osm, .osm.pbf, .pbf)"};
    return out;
  }
#ifdef SB_GEO_OSM
  // OpenStreetMap: the line --select, --from and --to pick, with the
  // stations and kilometre posts beside it.
  geo::lettura_traccia out =
      f == formato_traccia::osm
          ? geo::leggi_osm(percorso, geo::scelta_osm{s.select.value_or(""), s.from.value_or(""),
                                                     s.to.value_or("")})
          : leggi_gpx_o_geojson(fs, percorso);
  // The elevation model is loaded only for a track read without error.
  if (out.errore || !s.dem) return out;
  // The elevation model's heights replace the track's own, point by point;
  // a point the model does not cover has none.
  geo::dem modello;
  if (auto e = geo::carica_dem(*s.dem, modello)) {
    out.errore = *e;
    // A model that fails to load leaves no track, only the error.
    out.t = {};
    return out;
  }
  for (geo::punto_traccia& p : out.t.punti) p.quota = geo::quota_dem(modello, p.lat, p.lon);
  return out;
#else
  geo::lettura_traccia out;
  if (f == formato_traccia::osm) {
    out.errore = geo::errore_traccia{
        uscita_uso, per_terminale(percorso) + ": OpenStreetMap input is not in this build"};
    return out;
  }
  if (s.dem) {
    out.errore = geo::errore_traccia{uscita_uso, "--dem is not in this build"};
    return out;
  }
  return leggi_gpx_o_geojson(fs, percorso);
#endif
}

std::optional<geo::ancora> leggi_ancora(const std::string& testo) {
  double v[3];
  std::size_t da = 0;
  for (int i = 0; i < 3; ++i) {
    // The third piece runs to the end of the text, so "45,7,90,1" gives "90,1", which strtod does
    // not read whole, and nothing is returned.
    const std::size_t virgola = i < 2 ? testo.find(',', da) : testo.size();
    if (virgola == std::string::npos) return std::nullopt;
    const std::string pezzo = testo.substr(da, virgola - da);
    char* fine = nullptr;
    v[i] = std::strtod(pezzo.c_str(), &fine);
    if (pezzo.empty() || *fine != 0 || !std::isfinite(v[i])) return std::nullopt;
    da = virgola + 1;
  }
  // Example: "45.1,7.6,90" gives latitude 45.1, longitude 7.6 and heading 90; a latitude beyond 84
  // degrees is refused.
  if (std::fabs(v[0]) > 84 || std::fabs(v[1]) > 180 || std::fabs(v[2]) > 360) return std::nullopt;
  return geo::ancora{v[0], v[1], v[2]};
}

std::optional<std::string> leggi_linea(platform::file_system& fs, const std::string& percorso,
                                       std::string_view verbo, std::ostream& err, int& uscita) {
  reader::testi_scenario t;
  platform::errore_file e;
  // The train run is not needed: the line description stands for both.
  if (!carica_testi_autore(fs, percorso, percorso, t, e)) {
    riporta_errore(err, e, verbo);
    uscita = uscita_ingresso;
    return std::nullopt;
  }
  // The line's bytes are moved out; the rest of t is dropped.
  return std::move(t.linea.byte);
}
#endif

}  // namespace tool
