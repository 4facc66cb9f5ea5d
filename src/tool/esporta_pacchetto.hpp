// A compiled package on the map, for `export --dir`: the route from its plan
// file, its stations from the record file, its signals and speed limits from
// the cell file.
#pragma once

#ifdef SB_GEODATI
#include <optional>
#include <string>
#include <vector>

#include "build/nomi_file.hpp"
#include "geo/esporta.hpp"
#include "platform/platform.hpp"
#include "tool/pacchetti.hpp"

namespace tool {

struct pacchetto_sulla_mappa {
  std::vector<geo::punto_mappa> linea;  // a point every 10 route metres, and the last
  std::vector<geo::segno_mappa> segni;  // stations, signals, speed limits, by kind
};

// Reads the package `n` of `cartella` (the caller holds the folder's lock)
// and lays its route on the map at `a`. The route ends at its length as the
// record file gives it; what lies beyond it is left out.
std::optional<errore_pacchetto> leggi_pacchetto_sulla_mappa(platform::file_system& fs,
                                                            const std::string& cartella,
                                                            const build::nomi_file& n,
                                                            const geo::ancora& a,
                                                            pacchetto_sulla_mappa& esito);

}  // namespace tool
#endif
