// `compare`: how far any line description's compiled plan lies from a real
// track, per kilometre and overall.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>

#include "tool/opzioni.hpp"
#include "tool/tracce.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

#ifdef SB_GEODATI
#include "geo/importazione.hpp"
#endif

namespace tool {
namespace {

// Printed, with the exit statuses added, on --help or -h.
constexpr std::string_view uso_compare =
    "usage: scenario-tool compare --line LINE.txt --track TRACK [--anchor LAT,LON,HEADING]\n"
    "                             [--tolerance METRES] [--json]\n"
    "\n"
    "Compiles the line description's plan and measures, for each of its points, the\n"
    "distance to the nearest place on the track (GPX or GeoJSON): the RMS, p95 and\n"
    "largest distance per kilometre of route and overall. --anchor puts plan point 0\n"
    "on the map and turns the plan's first step to the heading (degrees clockwise from\n"
    "north), as 'import' prints it; without it, the track's first point and first\n"
    "heading are taken.\n";

#ifdef SB_GEODATI
// Metres and degrees are rounded to their own decimal counts. within_tolerance appears only for a
// finite tolerance, which means only when --tolerance was given, and a largest distance equal to
// the tolerance counts as within it.
nlohmann::json rapporto_json(const geo::ancora& a, const geo::scarto& s, std::size_t lunghezza,
                             double tolleranza) {
  const auto metri = [](double v) { return arrotondato(v, decimali_metri); };
  const auto gradi = [](double v) { return arrotondato(v, decimali_gradi); };
  nlohmann::json j;
  j["anchor"] = {{"lat", gradi(a.lat)}, {"lon", gradi(a.lon)}, {"heading", gradi(a.direzione)}};
  j["route_length"] = lunghezza;
  j["track_length"] = metri(s.lunghezza_reale);
  j["length_ratio"] = arrotondato(s.rapporto, decimali_rapporto);
  j["deviation"] = {
      {"rms", metri(s.rms)}, {"p95", metri(s.p95)}, {"max", metri(s.max)}, {"max_at", s.metro_max}};
  nlohmann::json km = nlohmann::json::array();
  for (const geo::scarto_km& k : s.per_km)
    km.push_back({{"km", k.km}, {"rms", metri(k.rms)}, {"max", metri(k.max)}});
  j["per_km"] = km;
  if (std::isfinite(tolleranza)) j["within_tolerance"] = !(s.max > tolleranza);
  return j;
}

void rapporto_testo(const geo::scarto& s, std::size_t lunghezza, double tolleranza,
                    std::ostream& out) {
  // Prints one row per kilometre and then the overall line; the tolerance line appears only when
  // the largest distance passes it, which never happens with the default of INFINITY.
  out << "km      rms (m)   max (m)\n";
  for (const geo::scarto_km& k : s.per_km)
    out << numero_fmt("%-6.0f", k.km) << numero_fmt("%9.2f", k.rms) << numero_fmt("%10.2f", k.max)
        << "\n";
  out << "overall: lateral RMS " << numero_fmt("%.2f", s.rms) << " m, p95 "
      << numero_fmt("%.2f", s.p95) << " m, max " << numero_fmt("%.2f", s.max)
      << " m at route metre " << s.metro_max << "; route " << lunghezza << " m for "
      << numero_fmt("%.0f", s.lunghezza_reale) << " m of track (ratio "
      << numero_fmt("%.4f", s.rapporto) << ")\n";
  if (s.max > tolleranza)
    out << "the largest distance passes the tolerance of " << numero_fmt("%g", tolleranza)
        << " m\n";
}

// The line's compiled plan against the track, reported; exit 1 when the
// largest distance passes the tolerance.
int confronta(const opzioni& o, double tolleranza, std::ostream& out, std::ostream& err) {
  std::optional<geo::ancora> a;
  // The anchor is parsed before any file is read, so a bad --anchor is a usage error with nothing
  // opened.
  if (auto t = o.valore("--anchor")) {
    a = leggi_ancora(*t);
    if (!a)
      return errore_uso(err, "compare",
                        "--anchor takes LAT,LON,HEADING in degrees (latitude within 84)");
  }
  auto fs = platform::file_system_nativo();
  int uscita = 0;
  // verbo_compare has already required --line and --track, so these values are present. On failure
  // leggi_linea sets the exit status that is returned.
  const auto linea = leggi_linea(*fs, *o.valore("--line"), "compare", err, uscita);
  if (!linea) return uscita;
  const geo::lettura_traccia l = leggi_traccia(*fs, *o.valore("--track"), {});
  if (l.errore) {
    err << "scenario-tool compare: " << l.errore->messaggio << "\n";
    return l.errore->uscita;
  }
  const std::string nome_traccia = per_terminale(*o.valore("--track"));
  if (auto x = geo::controlla_traccia(l.t, nome_traccia)) {
    err << "scenario-tool compare: " << x->messaggio << "\n";
    return x->uscita;
  }
  std::int32_t codice = 0;
  // An empty plan means the line does not compile, and codice then holds the build's code.
  const auto piano = geo::piano_compilato(*linea, codice);
  if (!piano) {
    err << "scenario-tool compare: " << per_terminale(*o.valore("--line"))
        << ": the line description does not compile (code " << codice
        << "; 'scenario-tool check' says where)\n";
    return uscita_dati;
  }
  // Without --anchor, the anchor comes from preparing the track itself.
  if (!a) a = geo::prepara_linea(l.t).a;
  // The track is moved into the plan's frame through the anchor before the distances are measured.
  const geo::scarto s = geo::misura_scarto(*piano, geo::traccia_al_piano(l.t, *a));
  const bool oltre = s.max > tolleranza;
  // The route length is one less than the plan's point count, and the text report prints it as
  // metres: 1001 points give "route 1000 m".
  if (o.ha("--json"))
    out << rapporto_json(*a, s, piano->size() - 1, tolleranza).dump(2) << "\n";
  else
    rapporto_testo(s, piano->size() - 1, tolleranza, out);
  // Exit 1 only when the largest distance passes the tolerance; without --tolerance it is always
  // 0.
  return oltre ? 1 : 0;
}
#endif

}  // namespace

int verbo_compare(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  opzioni o =
      analizza(args, {"--line", "--track", "--anchor", "--tolerance"}, {"--json", "--help", "-h"});
  // The comma operator prints the usage and then returns 0.
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_compare, "compare"), 0;
  if (!o.errore.empty()) return errore_uso(err, "compare", o.errore);
  for (const char* richiesta : {"--line", "--track"})
    if (!o.valore(richiesta))
      return errore_uso(err, "compare", std::string("missing ") + richiesta);
  // With INFINITY as the default, no distance can pass the tolerance.
  double tolleranza = INFINITY;
  if (auto t = o.valore("--tolerance")) {
    char* fine = nullptr;
    // The whole value must be a finite number that is not below 0. Trailing characters ("5m"), an
    // empty value, negatives, NaN (through !(>= 0)) and infinity are all refused.
    tolleranza = std::strtod(t->c_str(), &fine);
    if (t->empty() || *fine != 0 || !(tolleranza >= 0) || !std::isfinite(tolleranza))
      return errore_uso(err, "compare", "--tolerance takes metres, a number not below 0");
  }
#ifndef SB_GEODATI
  (void)tolleranza;
  // The options are still checked before the run reports that compare is not available.
  err << "scenario-tool compare: compare is not in this build\n";
  return uscita_uso;
#else
  return confronta(o, tolleranza, out, err);
#endif
}

}  // namespace tool
