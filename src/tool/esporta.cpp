// `export`: a line description's compiled route on the map, as GeoJSON, GPX
// or KML, for any map viewer.
#include <ostream>

#include "tool/ingressi.hpp"
#include "tool/opzioni.hpp"
#include "tool/tracce.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

#ifdef SB_GEODATI
#include "geo/esporta.hpp"
#include "geo/scarto.hpp"
#endif

namespace tool {
namespace {

constexpr std::string_view uso_export =
    "usage: scenario-tool export --line LINE.txt --anchor LAT,LON,HEADING --format geojson|gpx|kml "
    "--out FILE\n"
    "\n"
    "Compiles the line description's plan and writes it on the map: plan point 0 at\n"
    "LAT,LON and the plan's first step along HEADING (degrees clockwise from north),\n"
    "as 'import' prints them. The route is a line with a point every 10 m (and its\n"
    "last). --out - writes to standard output.\n";

}  // namespace

int verbo_export(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(args, {"--line", "--anchor", "--format", "--out"}, {"--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_export, "export"), 0;
  if (!o.errore.empty()) return errore_uso(err, "export", o.errore);
  for (const char* richiesta : {"--line", "--anchor", "--format", "--out"})
    if (!o.valore(richiesta)) return errore_uso(err, "export", std::string("missing ") + richiesta);
#ifndef SB_GEODATI
  err << "scenario-tool export: export is not in this build\n";
  return uscita_uso;
#else
  const auto a = leggi_ancora(*o.valore("--anchor"));
  if (!a)
    return errore_uso(err, "export",
                      "--anchor takes LAT,LON,HEADING in degrees (latitude within 84)");
  const std::string formato = *o.valore("--format");
  geo::formato_esportazione f;
  if (formato == "geojson")
    f = geo::formato_esportazione::geojson;
  else if (formato == "gpx")
    f = geo::formato_esportazione::gpx;
  else if (formato == "kml")
    f = geo::formato_esportazione::kml;
  else
    return errore_uso(err, "export", "--format takes geojson, gpx or kml");
  auto fs = platform::file_system_nativo();
  int uscita = 0;
  const std::string percorso = *o.valore("--line");
  const auto linea = leggi_linea(*fs, percorso, "export", err, uscita);
  if (!linea) return uscita;
  std::int32_t codice = 0;
  const auto piano = geo::piano_compilato(*linea, codice);
  if (!piano) {
    err << "scenario-tool export: " << per_terminale(percorso)
        << ": the line description does not compile (code " << codice
        << "; 'scenario-tool check' says where)\n";
    return uscita_dati;
  }
  const std::string testo = geo::esporta(f, percorso, geo::linea_sulla_mappa(*piano, *a, 10), {});
  const std::string file = *o.valore("--out");
  if (file == "-") return out << testo, 0;
  platform::errore_file problema;
  auto w = fs->crea(file, problema);
  if (!w || !w->scrivi(testo.data(), testo.size(), problema) || !w->conferma(problema)) {
    riporta_errore(err, problema, "export");
    return uscita_scrittura;
  }
  return 0;
#endif
}

}  // namespace tool
