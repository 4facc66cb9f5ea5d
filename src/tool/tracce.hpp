// Reading a real track for `import` and `compare`: the file read through the
// file system (bounded in size), its format told by its name's ending (GPX,
// GeoJSON, OpenStreetMap), and the reader of that format.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "platform/platform.hpp"

#ifdef SB_GEODATI
#include "geo/proiezione.hpp"
#include "geo/traccia.hpp"
#endif

namespace tool {

// A number written with a printf format of one conversion ("%.2f").
std::string numero_fmt(const char* formato, double v);

// A figure of the JSON reports rounded to `decimali` decimals, as the text
// reports round theirs: a report then holds the same number on every system
// whatever the last bits of the arithmetic behind it (the maths library of
// the Windows build rounds sin, cos, atan2, hypot and the like differently
// from Linux's in the last bit or two, and so the projection's results).
double arrotondato(double v, int decimali);
// Metres to the millimetre, degrees to 1e-9 (a tenth of a millimetre on the
// ground), ratios to a millionth.
constexpr int decimali_metri = 3;
constexpr int decimali_gradi = 9;
constexpr int decimali_rapporto = 6;

// The formats a track comes in.
enum class formato_traccia { gpx, geojson, osm, ignoto };
formato_traccia formato_di(const std::string& percorso);

// The largest track file read (bytes).
constexpr std::uint64_t dimensione_traccia_massima = 512ull << 20;

#ifdef SB_GEODATI
// What picks a line out of an OpenStreetMap file, and the elevation model.
struct scelta_traccia {
  std::optional<std::string> select, from, to, dem;
};

// The track of `percorso`, or why there is none: exit 64 for a format or an
// option this build cannot read, 65 for a file without a usable track, 66
// for a file that cannot be read.
geo::lettura_traccia leggi_traccia(platform::file_system& fs, const std::string& percorso,
                                   const scelta_traccia& s);

// The track of a GPX or GeoJSON file's bytes, its format told by the name
// `percorso`, which the messages give; an OpenStreetMap file is read only
// from its path (above), where this build reads it.
geo::lettura_traccia traccia_da_byte(const std::string& percorso, const std::string& byte);

// "LAT,LON,HEADING" (degrees; the heading clockwise from north), as `import`
// prints it; nothing when it is not three numbers in their ranges.
std::optional<geo::ancora> leggi_ancora(const std::string& testo);

// A line description's bytes (bounded in size), or nothing with the reason
// reported on `err` and the exit status in `uscita`.
std::optional<std::string> leggi_linea(platform::file_system& fs, const std::string& percorso,
                                       std::string_view verbo, std::ostream& err, int& uscita);
#endif

}  // namespace tool
