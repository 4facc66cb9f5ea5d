// `import`: a line description and a train run built from a real track, and
// a report of how far the compiled plan lies from it.

#include "tool/importa.hpp"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <sstream>

#include "build/nomi_file.hpp"
#include "checks/controllo.hpp"
#include "platform/platform.hpp"
#include "tool/ingressi.hpp"
#include "tool/opzioni.hpp"
#include "tool/tracce.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

#ifdef SB_GEODATI
#include "geo/importazione.hpp"
#endif

namespace tool {
namespace {

// Printed, together with the exit statuses, by --help or -h.
constexpr std::string_view uso_import =
    "usage: scenario-tool import TRACK --name NAME [--code CODE] --out DIR [--km-start KM] "
    "[--json]\n"
    "                            [--select NAME_OR_REF] [--from PLACE] [--to PLACE] [--dem FILE]\n"
    "\n"
    "Builds a line description NAME_linea.txt and a train run NAME_CODE-.txt (code R00001\n"
    "unless --code is given) in DIR from a real track: a GPX file (.gpx: its tracks or\n"
    "routes, its waypoints as stations) or a GeoJSON file (.geojson, .json: LineString\n"
    "and MultiLineString features, named Point features as stations). The curve rows\n"
    "are fitted so that the compiled plan follows the track; the gradient rows follow\n"
    "the smoothed elevation. Then it prints how far the compiled plan lies from the\n"
    "track, and the anchor (plan point 0 on the map, and the heading of the plan's\n"
    "first step) that 'export' and 'compare' take.\n"
    "  --km-start KM  kilometric value of the route's start (default 0)\n"
    "  --json         print the report as one JSON document\n"
    "  --select, --from, --to  pick the line out of an OpenStreetMap file (.osm, .pbf)\n"
    "  --dem FILE     elevation from an elevation model (SRTM .hgt, GeoTIFF)\n"
    "Nothing is written unless the track makes a line.\n";

#ifdef SB_GEODATI
// Fields other than errore have meaning only when errore is empty: importa_traccia returns as soon
// as it sets errore.
struct importazione_controllata {
  std::optional<geo::errore_traccia> errore;  // the track read, or made a line, failed
  geo::esito_importazione e;
  build::nomi_file nomi;      // NAME_linea.txt and NAME_CODE-.txt
  // For example, an import with no error whose check finds 2 errors gives 1 from uscita(); a
  // failed read gives the failure's own status.
  checks::esito_controllo c;  // the pair checked
  // import's exit status once the texts are written: 1 when the check finds
  // an error.
  int uscita() const { return errore ? errore->uscita : c.errori > 0 ? 1 : 0; }
};

// Creates the file, writes every byte and then confirms it. Each step runs only if the one before
// it succeeded, and the first failure is reported under "import".
bool scrivi(platform::file_system& fs, const std::string& percorso, const std::string& testo,
            std::ostream& err) {
  platform::errore_file e;
  auto f = fs.crea(percorso, e);
  if (!f || !f->scrivi(testo.data(), testo.size(), e) || !f->conferma(e)) {
    riporta_errore(err, e, "import");
    return false;
  }
  return true;
}

// The line of track `l` (read from `percorso`, which the run's description
// and the messages name) as scenario `nome` with train run `codice`, its
// route starting at kilometre `km`.
importazione_controllata importa_traccia(const geo::lettura_traccia& l, const std::string& percorso,
                                         const std::string& nome, const std::string& codice,
                                         double km) {
  importazione_controllata i;
  // A track that failed to read is carried over unchanged; no import is attempted.
  if (l.errore) {
    i.errore = l.errore;
    return i;
  }
  geo::richiesta_importazione r;
  r.km_inizio = km;
  r.descrizione = "Line " + nome + ", imported from " + percorso;
  // importa gets the path escaped for the terminal, while the description written into the run
  // keeps the raw path.
  i.e = geo::importa(l.t, per_terminale(percorso), r);
  if (i.e.errore) {
    i.errore = i.e.errore;
    return i;
  }
  // The pair checked as `check` would, before anything is written.
  checks::testi_autore t;
  // The names come from nome and codice, as the usage text gives them: NAME_linea.txt and
  // NAME_CODE-.txt.
  i.nomi = build::nomi(nome, codice);
  t.nome_linea = i.nomi.linea_txt;
  t.nome_treno = i.nomi.treno_txt;
  // Both texts are handed to the check as bytes and marked present, so the check runs on the texts
  // in memory and needs no file written first.
  t.linea.presente = t.treno.presente = true;
  t.linea.byte = i.e.testo_linea;
  t.treno.byte = i.e.testo_treno;
  i.c = checks::controlla(t);
  return i;
}

// linea and treno go into "files" as given: importa_byte passes bare file names, while
// verbo_import passes paths joined with the output folder.
nlohmann::json rapporto_json(const importazione_controllata& i, const std::string& linea,
                             const std::string& treno) {
  const geo::esito_importazione& e = i.e;
  // Metres and degrees are rounded to their own numbers of decimals. route_length and max_at are
  // written unrounded.
  const auto metri = [](double v) { return arrotondato(v, decimali_metri); };
  const auto gradi = [](double v) { return arrotondato(v, decimali_gradi); };
  nlohmann::json j;
  j["anchor"] = {{"lat", gradi(e.linea.a.lat)},
                 {"lon", gradi(e.linea.a.lon)},
                 {"heading", gradi(e.linea.a.direzione)}};
  j["route_length"] = e.dati.lunghezza;
  j["track_length"] = metri(e.misura.lunghezza_reale);
  j["length_ratio"] = arrotondato(e.misura.rapporto, decimali_rapporto);
  j["rows"] = {{"curves", e.dati.curve.size()}, {"gradients", e.dati.pendenze.size()}};
  j["stations"] = e.dati.stazioni.size();
  j["deviation"] = {{"rms", metri(e.misura.rms)},
                    {"p95", metri(e.misura.p95)},
                    {"max", metri(e.misura.max)},
                    {"max_at", e.misura.metro_max}};
  nlohmann::json stretti = nlohmann::json::array();
  for (const geo::tratto_stretto& s : e.piano.stretti)
    stretti.push_back({{"from", s.da}, {"to", s.a}, {"radius", metri(s.raggio)}});
  j["too_tight"] = stretti;
  j["smoothing"] = {{"plan_window", metri(e.linea.finestra_piano)},
                    {"elevation_window", metri(e.linea.finestra_quota)},
                    {"plan_scatter", metri(e.linea.rumore_piano)},
                    {"elevation_scatter", metri(e.linea.rumore_quota)},
                    {"elevation", !e.linea.quota.empty()}};
  j["warnings"] = e.avvisi;
  j["check"] = {{"errors", i.c.errori}, {"warnings", i.c.avvisi}};
  j["files"] = {linea, treno};
  return j;
}

// Prints a fixed sequence of lines: lengths, deviation, anchor, then each smoothing note that
// applies, the warnings and the check's counts.
void rapporto_testo(const importazione_controllata& i, std::ostream& out) {
  const geo::esito_importazione& e = i.e;
  out << "route " << e.dati.lunghezza << " m for " << numero_fmt("%.0f", e.misura.lunghezza_reale)
      << " m of track (ratio " << numero_fmt("%.4f", e.misura.rapporto) << "); "
      << e.dati.curve.size() << " curve rows, " << e.dati.pendenze.size() << " gradient rows, "
      << e.dati.stazioni.size() << " stations\n";
  out << "compiled plan against the track: lateral RMS " << numero_fmt("%.2f", e.misura.rms)
      << " m, p95 " << numero_fmt("%.2f", e.misura.p95) << " m, max "
      << numero_fmt("%.2f", e.misura.max) << " m at route metre " << e.misura.metro_max << "\n";
  // The anchor is printed twice: first labelled, then in the exact LAT,LON,HEADING form that
  // --anchor takes, ready to copy.
  out << "anchor: lat " << numero_fmt("%.8f", e.linea.a.lat) << ", lon "
      << numero_fmt("%.8f", e.linea.a.lon) << ", heading "
      << numero_fmt("%.6f", e.linea.a.direzione) << " (--anchor "
      << numero_fmt("%.8f", e.linea.a.lat) << "," << numero_fmt("%.8f", e.linea.a.lon) << ","
      << numero_fmt("%.6f", e.linea.a.direzione) << ")\n";
  // A window of zero means that smoothing step did not run, so its line is left out.
  if (e.linea.finestra_piano > 0)
    out << "the points scatter about " << numero_fmt("%.1f", e.linea.rumore_piano)
        << " m: smoothed by local quadratic fits over ±"
        << numero_fmt("%.0f", e.linea.finestra_piano) << " m\n";
  if (e.linea.finestra_quota > 0)
    out << "the elevation scatters about " << numero_fmt("%.1f", e.linea.rumore_quota)
        << " m: smoothed by a least-squares profile of straight pieces from cell end to cell "
           "end (each change of gradient penalised), then made whole per mille, constant over "
           "runs\n";
  // Warnings are escaped for the terminal because they may carry text taken from the track.
  for (const std::string& a : e.avvisi) out << "warning: " << per_terminale(a) << "\n";
  out << "check: " << i.c.errori << " errors, " << i.c.avvisi << " warnings\n";
}
#endif

}  // namespace

// Runs the same import and check on a track already in memory, with the route starting at
// kilometre 0. It writes no file; it returns the two texts with both forms of the report.
importazione_testi importa_byte(const std::string& nome_file, const std::string& byte,
                                const std::string& nome, const std::string& codice) {
  importazione_testi t;
#ifdef SB_GEODATI
  const importazione_controllata i =
      importa_traccia(traccia_da_byte(nome_file, byte), nome_file, nome, codice, 0);
  // The status is set before the error test, so a failed import returns its own status along with
  // its message.
  t.uscita = i.uscita();
  if (i.errore) {
    t.errore = i.errore->messaggio;
    return t;
  }
  t.linea_txt = i.nomi.linea_txt;
  t.treno_txt = i.nomi.treno_txt;
  t.testo_linea = i.e.testo_linea;
  t.testo_treno = i.e.testo_treno;
  t.rapporto = rapporto_json(i, t.linea_txt, t.treno_txt);
  std::ostringstream testo;
  rapporto_testo(i, testo);
  t.testo_rapporto = testo.str();
#else
  (void)nome_file, (void)byte, (void)nome, (void)codice;
  // Without SB_GEODATI the result is a usage failure, with the same message the command line
  // prints.
  t.uscita = uscita_uso;
  t.errore = "import is not in this build";
#endif
  return t;
}

int verbo_import(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o = analizza(
      args, {"--name", "--code", "--out", "--km-start", "--select", "--from", "--to", "--dem"},
      {"--json", "--help", "-h"}, 1);
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_import, "import"), 0;
  if (!o.errore.empty()) return errore_uso(err, "import", o.errore);
  // Exactly one TRACK file is accepted; zero or two give a usage error.
  if (o.posizionali.size() != 1) return errore_uso(err, "import", "give one TRACK file");
  for (const char* richiesta : {"--name", "--out"})
    if (!o.valore(richiesta)) return errore_uso(err, "import", std::string("missing ") + richiesta);
  if (auto difetto = nomi_non_validi(o, true)) return errore_uso(err, "import", *difetto);
  double km = 0;
  if (auto k = o.valore("--km-start")) {
    char* fine = nullptr;
    km = std::strtod(k->c_str(), &fine);
    // strtod must use the whole text and give a finite number within ±10000. For example, "12.5km"
    // stops at 'k' and is rejected, and "1e5" is out of range.
    if (k->empty() || *fine != 0 || !std::isfinite(km) || std::fabs(km) > 10000)
      return errore_uso(err, "import",
                        "--km-start takes kilometres, a number from -10000 to 10000");
  }
#ifndef SB_GEODATI
  (void)km;
  err << "scenario-tool import: import is not in this build\n";
  return uscita_uso;
#else
  auto fs = platform::file_system_nativo();
  const std::string& percorso = o.posizionali[0];
  const scelta_traccia scelta{o.valore("--select"), o.valore("--from"), o.valore("--to"),
                              o.valore("--dem")};
  const importazione_controllata i =
      importa_traccia(leggi_traccia(*fs, percorso, scelta), percorso, *o.valore("--name"),
                      o.valore("--code").value_or("R00001"), km);
  // A failed read or import writes nothing; the command exits with the failure's status.
  if (i.errore) {
    err << "scenario-tool import: " << i.errore->messaggio << "\n";
    return i.errore->uscita;
  }
  const std::string cartella = *o.valore("--out");
  platform::errore_file pe;
  // The output folder is made before either file is written.
  if (!fs->crea_cartella(cartella, pe)) {
    riporta_errore(err, pe, "import");
    return uscita_scrittura;
  }
  const std::string linea = platform::unisci(cartella, i.nomi.linea_txt),
                    treno = platform::unisci(cartella, i.nomi.treno_txt);
  // The train file is written only after the line file has been written successfully.
  if (!scrivi(*fs, linea, i.e.testo_linea, err) || !scrivi(*fs, treno, i.e.testo_treno, err))
    return uscita_scrittura;
  if (o.ha("--json")) {
    out << rapporto_json(i, linea, treno).dump(2) << "\n";
  } else {
    out << "wrote " << per_terminale(linea) << " and " << per_terminale(treno) << "\n";
    rapporto_testo(i, out);
  }
  // Returns 1 when the check found errors, even though both files have already been written.
  return i.uscita();
#endif
}

}  // namespace tool
