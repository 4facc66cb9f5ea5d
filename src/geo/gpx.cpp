/*
 * Reads GPX text into a track with pugixml, matching element names without their namespace prefix.
 * Track points from every trk and trkseg are taken in document order; route points are taken only
 * when the tracks gave none. Named waypoints become stations. lettore keeps the input bytes so
 * that each error can give the line and column of the offending node, and sbaglio empties the
 * track at the first bad coordinate or elevation.
 */
#include "geo/gpx.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pugixml.hpp>

namespace geo {
namespace {

// The name of an element without its namespace prefix.
std::string_view locale(const pugi::xml_node& n) {
  std::string_view s = n.name();
  const auto d = s.find(':');
  return d == std::string_view::npos ? s : s.substr(d + 1);
}

// The offset is clamped to the text, so a negative or too large offset still gives a position.
// Line and column are 1-based, and each newline starts a new line.
std::string riga_di(std::string_view byte, std::ptrdiff_t offset) {
  std::size_t riga = 1, colonna = 1;
  const auto fine = static_cast<std::size_t>(std::max<std::ptrdiff_t>(
      0, std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(byte.size()))));
  for (std::size_t i = 0; i < fine; ++i) {
    if (byte[i] == '\n')
      ++riga, colonna = 1;
    else
      ++colonna;
  }
  return std::to_string(riga) + ":" + std::to_string(colonna);
}

// A number as the whole of a text, or nothing.
bool numero(const char* s, double& v) {
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
  // Empty or all-blank text is not a number. Neither is text with anything but blanks after the
  // number, or a value out of range for a double (errno set).
  if (*s == 0) return false;
  char* fine = nullptr;
  errno = 0;
  v = std::strtod(s, &fine);
  while (*fine == ' ' || *fine == '\t' || *fine == '\n' || *fine == '\r') ++fine;
  return *fine == 0 && errno == 0;
}

struct lettore {
  const std::string& nome;
  std::string_view byte;
  lettura_traccia out;

  bool sbaglio(const pugi::xml_node& n, const std::string& perche) {
    out.t = {};
    out.errore = errore_traccia{65, nome + ":" + riga_di(byte, n.offset_debug()) + ": " + perche};
    return false;
  }

  // Returns the first element child with that local name, or an empty node when there is none.
  pugi::xml_node figlio(const pugi::xml_node& n, std::string_view nome_figlio) {
    for (pugi::xml_node c : n.children())
      if (c.type() == pugi::node_element && locale(c) == nome_figlio) return c;
    return {};
  }

  bool posizione(const pugi::xml_node& n, double& lat, double& lon) {
    const std::string cosa(locale(n));
    if (!numero(n.attribute("lat").value(), lat))
      return sbaglio(
          n, "<" + cosa + "> has no latitude (its lat attribute is missing or not a number)");
    if (!numero(n.attribute("lon").value(), lon))
      return sbaglio(
          n, "<" + cosa + "> has no longitude (its lon attribute is missing or not a number)");
    return true;
  }

  bool punto(const pugi::xml_node& n) {
    punto_traccia p;
    if (!posizione(n, p.lat, p.lon)) return false;
    // An ele that is present must be a number; an absent one leaves the elevation unset.
    if (pugi::xml_node e = figlio(n, "ele")) {
      double z = 0;
      if (!numero(e.child_value(), z)) return sbaglio(e, "<ele> is not a number of metres");
      p.quota = z;
    }
    out.t.punti.push_back(p);
    return true;
  }
};

}  // namespace

lettura_traccia leggi_gpx(const std::string& nome, std::string_view byte) {
  lettore l{nome, byte, {}};
  pugi::xml_document doc;
  const pugi::xml_parse_result r =
      doc.load_buffer(byte.data(), byte.size(), pugi::parse_default, pugi::encoding_auto);
  if (!r) {
    l.out.errore = errore_traccia{
        65, nome + ":" + riga_di(byte, r.offset) + ": not well-formed XML: " + r.description()};
    return l.out;
  }
  pugi::xml_node gpx = doc.document_element();
  // The root is matched by local name, so a prefixed gpx root also passes.
  if (locale(gpx) != "gpx") {
    l.out.errore = errore_traccia{65, nome + ":" + riga_di(byte, gpx.offset_debug()) +
                                          ": not a GPX file (its root element is <" +
                                          std::string(locale(gpx)) + ">, not <gpx>)"};
    return l.out;
  }
  // Tracks first; routes only where there is no track.
  for (const char* tipo : {"trk", "rte"}) {
    for (pugi::xml_node c : gpx.children()) {
      if (locale(c) != tipo) continue;
      if (std::strcmp(tipo, "trk") == 0) {
        for (pugi::xml_node seg : c.children()) {
          if (locale(seg) != "trkseg") continue;
          for (pugi::xml_node p : seg.children())
            if (locale(p) == "trkpt" && !l.punto(p)) return l.out;
        }
      } else {
        for (pugi::xml_node p : c.children())
          if (locale(p) == "rtept" && !l.punto(p)) return l.out;
      }
    }
    // Stops after the trk pass if it gave points; otherwise the rte pass runs.
    if (!l.out.t.punti.empty()) break;
  }
  for (pugi::xml_node w : gpx.children()) {
    if (locale(w) != "wpt") continue;
    stazione_traccia s;
    // A waypoint's coordinates are checked before its name, so a bad unnamed waypoint still fails
    // the whole read.
    if (!l.posizione(w, s.lat, s.lon)) return l.out;
    s.nome = l.figlio(w, "name").child_value();
    if (s.nome.empty()) continue;  // a waypoint without a name is no station
    l.out.t.stazioni.push_back(s);
  }
  if (l.out.t.punti.empty()) {
    l.out.errore = errore_traccia{
        65, nome + ": the GPX file holds no track point (<trkpt>) or route point (<rtept>)"};
    l.out.t = {};
  }
  return l.out;
}

}  // namespace geo
