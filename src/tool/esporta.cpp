// `export`: a compiled route on the map, as GeoJSON, GPX or KML, for any map
// viewer: a line description's plan, or a package's with its stations,
// signals and speed limits.
#include <memory>
#include <ostream>

#include "tool/decodifica.hpp"
#include "tool/ingressi.hpp"
#include "tool/opzioni.hpp"
#include "tool/tracce.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

#ifdef SB_GEODATI
#include "geo/esporta.hpp"
#include "geo/scarto.hpp"
#include "tool/esporta_pacchetto.hpp"
#endif

namespace tool {
namespace {

constexpr std::string_view uso_export =
    "usage: scenario-tool export --line LINE.txt --anchor LAT,LON,HEADING --format geojson|gpx|kml "
    "--out FILE\n"
    "       scenario-tool export --dir DIR [--name TEXT] [--code TEXT] [--wait SECONDS]\n"
    "                            --anchor LAT,LON,HEADING --format geojson|gpx|kml --out FILE\n"
    "\n"
    "Writes a compiled route on the map: plan point 0 at LAT,LON and the plan's\n"
    "first step along HEADING (degrees clockwise from north), as 'import' prints\n"
    "them. The route is a line with a point every 10 m (and its last). --out -\n"
    "writes to standard output.\n"
    "  --line LINE.txt  compiles the line description's plan\n"
    "  --dir DIR        reads a package of a build in DIR: the route from\n"
    "                   NAME_linea.dat, and as named points its stations (route\n"
    "                   metre), signals (route metre, sx, dx, rapp) and speed\n"
    "                   limits (a point where the limit changes: route metre,\n"
    "                   to_metre, kmh), from NAME_CODE.sim and NAME_CODE.dat;\n"
    "                   --name and --code choose it and --wait waits, as for 'plot'\n";

#ifdef SB_GEODATI
// The route of the line description at --line, or nothing with the message
// written and the exit status in `uscita`.
std::optional<std::vector<geo::punto_mappa>> route_della_linea(const std::string& percorso,
                                                               const geo::ancora& a,
                                                               std::ostream& err, int& uscita) {
  auto fs = platform::file_system_nativo();
  const auto linea = leggi_linea(*fs, percorso, "export", err, uscita);
  if (!linea) return std::nullopt;
  std::int32_t codice = 0;
  const auto piano = geo::piano_compilato(*linea, codice);
  if (!piano) {
    err << "scenario-tool export: " << per_terminale(percorso)
        << ": the line description does not compile (code " << codice
        << "; 'scenario-tool check' says where)\n";
    uscita = uscita_dati;
    return std::nullopt;
  }
  return geo::linea_sulla_mappa(*piano, a, 10);
}

// The package of the folder at --dir on the map (its folder taken shared
// while its files are read, as `plot` takes it), or nothing with the
// message written and the exit status in `uscita`.
std::optional<pacchetto_sulla_mappa> pacchetto_della_cartella(const opzioni& o,
                                                              const geo::ancora& a,
                                                              std::string& nome, std::ostream& err,
                                                              int& uscita) {
  auto fs = platform::file_system_nativo();
  const std::string dir = *o.valore("--dir");
  std::chrono::milliseconds attesa;
  leggi_attesa(o, attesa);
  std::unique_ptr<platform::blocco_cartella> blocco;
  platform::errore_file occupata;
  if (!blocca_in_lettura(*fs, dir, attesa, blocco, occupata)) {
    riporta_errore(err, occupata, "export");
    uscita = uscita_ingresso;
    return std::nullopt;
  }
  std::string n, c;
  pacchetto_sulla_mappa p;
  // The choice's message is made for the terminal already; a reader's names files.
  auto e = scegli_pacchetto(*fs, dir, o.valore("--name"), o.valore("--code"), "export", n, c);
  if (!e) {
    e = leggi_pacchetto_sulla_mappa(*fs, dir, build::nomi(n, c), a, p);
    if (e) e->testo = per_terminale(e->testo);
  }
  if (e) {
    err << "scenario-tool export: " << e->testo << "\n";
    uscita = e->uscita;
    return std::nullopt;
  }
  nome = n + "_" + c;
  return p;
}

// The text at --out, or on standard output for "-".
int scrivi(const std::string& file, const std::string& testo, std::ostream& out,
           std::ostream& err) {
  if (file == "-") return out << testo, 0;
  auto fs = platform::file_system_nativo();
  platform::errore_file problema;
  auto w = fs->crea(file, problema);
  if (!w || !w->scrivi(testo.data(), testo.size(), problema) || !w->conferma(problema)) {
    riporta_errore(err, problema, "export");
    return uscita_scrittura;
  }
  return 0;
}
#endif

// What is wrong with the command line, before anything is read.
std::optional<std::string> difetto_comando(const opzioni& o) {
  if (o.valore("--dir") && o.valore("--line")) return "give --dir or --line, not both";
  if (!o.valore("--dir") && !o.valore("--line")) return "missing --line (or --dir)";
  for (const char* richiesta : {"--anchor", "--format", "--out"})
    if (!o.valore(richiesta)) return std::string("missing ") + richiesta;
  if (o.valore("--line"))
    for (const char* solo : {"--name", "--code", "--wait"})
      if (o.valore(solo)) return std::string(solo) + " goes with --dir";
  if (auto difetto = nomi_non_validi(o, false)) return difetto;
  std::chrono::milliseconds attesa;
  return leggi_attesa(o, attesa);
}

}  // namespace

int verbo_export(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(
      args, {"--line", "--dir", "--name", "--code", "--wait", "--anchor", "--format", "--out"},
      {"--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_export, "export"), 0;
  if (!o.errore.empty()) return errore_uso(err, "export", o.errore);
  if (auto difetto = difetto_comando(o)) return errore_uso(err, "export", *difetto);
#ifndef SB_GEODATI
  err << "scenario-tool export: export is not in this build\n";
  return uscita_uso;
#else
  const auto a = leggi_ancora(*o.valore("--anchor"));
  if (!a)
    return errore_uso(err, "export",
                      "--anchor takes LAT,LON,HEADING in degrees (latitude within 84)");
  const auto f = geo::formato_esportazione_di(*o.valore("--format"));
  if (!f) return errore_uso(err, "export", "--format takes geojson, gpx or kml");
  int uscita = 0;
  std::string testo;
  if (const auto linea = o.valore("--line")) {
    const auto route = route_della_linea(*linea, *a, err, uscita);
    if (!route) return uscita;
    testo = geo::esporta(*f, *linea, *route, {});
  } else {
    std::string nome;
    const auto p = pacchetto_della_cartella(o, *a, nome, err, uscita);
    if (!p) return uscita;
    testo = geo::esporta(*f, nome, p->linea, p->segni);
  }
  return scrivi(*o.valore("--out"), testo, out, err);
#endif
}

}  // namespace tool
