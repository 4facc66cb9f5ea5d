#include "tool/plot.hpp"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <vector>

#include "build/build.hpp"
#include "build/sostituzione.hpp"
#include "model/lettura_binari.hpp"
#include "tool/decodifica.hpp"
#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/pacchetti.hpp"
#include "tool/plot_interno.hpp"
#include "tool/uscite.hpp"

namespace tool {
namespace {

// The picture and what it is drawn from (plot_interno.hpp).
using plot::disegno;
using plot::marcata_su_piano;
using plot::metri_cella;
using plot::passo_tondo;
using plot::piano;
using plot::punto;
using plot::scenario_letto;
using plot::stazione;

constexpr std::string_view uso_plot =
    "usage: scenario-tool plot --dir DIR [--name TEXT] [--code TEXT] --out FILE.svg [--wait "
    "SECONDS]\n"
    "\n"
    "Draws a compiled scenario as one SVG picture: the plan of the line with its\n"
    "stations, signals, speed boards and indicator signs, and under it the profile\n"
    "along the route (speed limit, gradient, adhesion, mountain sections, stations,\n"
    "signals, slowdowns, code reductions) on a kilometre axis.\n"
    "  --dir DIR     folder holding the files of a build\n"
    "  --name TEXT   scenario name (trailing blanks included)\n"
    "  --code TEXT   scenario code\n"
    "  --out FILE    the SVG file to write (a file, or a link, which is replaced;\n"
    "                anything else at the name is refused); - writes to standard output\n"
    "  --wait SECONDS  wait at most this long (default 30) while a run replaces the package\n"
    "The files read are NAME_linea.dat (the plan; without it only the profile is\n"
    "drawn), NAME_CODE.sim and NAME_CODE.dat. Without --name and --code the folder's\n"
    "only package is drawn (the only one of that name, or code, when one of them is\n"
    "given); with several, they are listed; with none, the names are the embedded\n"
    "scenario's (\"LORVENA-CASTIRO \", \"R47093\").\n";

constexpr std::int64_t punti_disegnati = 3000;

// Reads the plan: thinned to a few thousand points, plus the points at the
// metres where a station or an item is marked.
// The extent is the route's (points up to `fine`): the margin beyond its end
// is drawn only as far as the picture reaches.
bool leggi_piano(std::istream& in, std::uint64_t dim, std::int64_t fine,
                 std::vector<std::int64_t> volute, piano& p, model::errore_formato& e) {
  model::indice_piano ip;
  if (!model::scandisci_piano(in, dim, ip, e)) return false;
  p.presente = true;
  p.punti = ip.punti;
  p.passo = std::max<std::int64_t>(1, (ip.punti + punti_disegnati - 1) / punti_disegnati);
  std::sort(volute.begin(), volute.end());
  volute.erase(std::unique(volute.begin(), volute.end()), volute.end());
  std::size_t k = 0;
  bool primo = true;
  bool visto_percorso = false;  // a point of the route itself, not of the margin
  std::optional<std::pair<std::int64_t, punto>> ultimo;
  model::lettore_piano l(in, dim, ip);
  std::int64_t j;
  model::valore_tracciato x, y;
  while (l.prossimo(j, x, y)) {
    if (!valore_presente(x) || !valore_presente(y)) continue;
    punto q{x.valore, y.valore};
    if (j <= fine) visto_percorso = true;
    if (j <= fine || !visto_percorso) {
      if (primo) {
        p.x_min = p.x_max = q.x;
        p.y_min = p.y_max = q.y;
        primo = false;
      }
      p.x_min = std::min(p.x_min, q.x);
      p.x_max = std::max(p.x_max, q.x);
      p.y_min = std::min(p.y_min, q.y);
      p.y_max = std::max(p.y_max, q.y);
    }
    while (k < volute.size() && volute[k] < j) ++k;
    bool voluto = k < volute.size() && volute[k] == j;
    if (voluto) p.ancore[j] = q;
    if (j % p.passo == 0 || voluto) {
      p.linea.emplace_back(j, q);
      ultimo.reset();
    } else {
      ultimo = std::make_pair(j, q);
    }
  }
  if (ultimo) p.linea.push_back(*ultimo);
  if (l.errore()) {
    e = *l.errore();
    return false;
  }
  if (primo) p.presente = false;  // not one point with both coordinates
  return true;
}

// ---- reading ------------------------------------------------------------

// The route's length and the stations, from the record and the cells.
void completa_scenario(scenario_letto& s) {
  // The route's length as the record file gives it, within the cells.
  std::int64_t celle_metri = 50 * (s.celle.D() + 1);
  std::int64_t l = s.tabella[model::voce_treno].valore2;
  s.fine = l > 0 && l <= celle_metri ? l : celle_metri;

  for (int k = 1; k <= model::primo_cartello; ++k) {
    const model::voce_stazione& v = s.tabella[k];
    if (ruolo_voce(k, v) != ruolo::stazione) continue;
    s.stazioni.push_back({utf8(v.testo), v.valore3, v.byte2, v.orario});
  }
}

// The metres the plan keeps a point for: stations, marked items, kilometre
// marks, the route's end and the marks of the editor.
std::vector<std::int64_t> metri_voluti(const scenario_letto& s) {
  std::vector<std::int64_t> volute;
  for (const stazione& st : s.stazioni) volute.push_back(st.posizione);
  const auto& cc = s.celle.celle();
  for (std::size_t i = 0; i < cc.size(); ++i)
    if (marcata_su_piano(cc[i].elemento))
      volute.push_back(metri_cella(static_cast<std::int64_t>(i)));
  double passo_km = passo_tondo(static_cast<double>(s.fine) / 12.0);
  for (double m = passo_km; m < static_cast<double>(s.fine); m += passo_km)
    volute.push_back(static_cast<std::int64_t>(m));
  volute.push_back(s.fine);
  for (const segno_anteprima& g : s.segni) volute.push_back(g.metri);
  return volute;
}

using errore_plot = errore_pacchetto;

std::optional<errore_plot> leggi_scenario(platform::file_system& fs, const std::string& cartella,
                                          const std::string& nome, const std::string& codice,
                                          scenario_letto& s) {
  build::nomi_file n = build::nomi(nome, codice);
  const std::string piano_f = platform::unisci(cartella, n.piano);

  // A file that cannot be opened, or whose reading fails.
  auto illeggibile = [](const platform::errore_file& e) {
    return errore_plot{tool::uscita_ingresso, e.testo()};
  };
  auto dati = [&](const file_binario& f, const model::errore_formato& e) {
    if (f.errore()) return illeggibile(*f.errore());
    return errore_plot{tool::uscita_dati, f.nome() + ": " + e.testo()};
  };

  if (auto e = leggi_record_e_celle(fs, cartella, n, s.tabella, s.celle)) return e;
  completa_scenario(s);
  platform::errore_file perche;
  model::errore_formato e;

  // Without a plan file only the profile is drawn; anything else at its
  // name (a folder, a file that cannot be read) is refused.
  auto f = file_binario::apri(fs, piano_f, perche);
  if (!f) return perche.mancante ? std::nullopt : std::optional(illeggibile(perche));
  // A plan file of another size than the record file's route allows is not
  // this package's plan: refused before a byte of it is walked.
  if (!model::controlla_dimensione_piano(f->dimensione(), s.tabella[model::voce_treno].valore2,
                                         e) ||
      !leggi_piano(f->flusso(), f->dimensione(), s.fine, metri_voluti(s), s.pn, e))
    return dati(*f, e);
  return std::nullopt;
}

}  // namespace

std::string disegna_anteprima(const model::stato_build& st,
                              const std::vector<segno_anteprima>& segni) {
  scenario_letto s;
  s.tabella = st.tabella;
  if (!st.celle.esiste()) return {};
  s.celle = st.celle;
  s.segni = segni;
  completa_scenario(s);
  // The plan as the build would write it, read back as `plot` reads the file.
  if (st.piano.esiste()) {
    model::piano_in_memoria m;
    st.piano.riscrivi(m);
    const auto dim = static_cast<std::uint64_t>(m.byte.size());
    std::istringstream in(std::move(m.byte));
    model::errore_formato e;
    if (!leggi_piano(in, dim, s.fine, metri_voluti(s), s.pn, e)) s.pn = piano{};
  }
  return disegno(s).svg();
}

int verbo_plot(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  auto fs = platform::file_system_nativo();
  return verbo_plot(args, *fs, out, err);
}

int verbo_plot(std::span<const std::string> args, platform::file_system& fs, std::ostream& out,
               std::ostream& err) {
  opzioni o = analizza(args, {"--dir", "--name", "--code", "--out", "--wait"}, {"--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_plot, "plot"), 0;
  if (!o.errore.empty()) return errore_uso(err, "plot", o.errore);
  auto dir = o.valore("--dir");
  auto file = o.valore("--out");
  if (!dir) return errore_uso(err, "plot", "missing --dir DIR");
  if (!file) return errore_uso(err, "plot", "missing --out FILE.svg");
  if (auto difetto = nomi_non_validi(o, false)) return errore_uso(err, "plot", *difetto);
  std::chrono::milliseconds attesa;
  if (auto difetto = leggi_attesa(o, attesa)) return errore_uso(err, "plot", *difetto);
  // The folder taken shared while its files are read: all three come from
  // one package, never from two with a replace between them.
  std::unique_ptr<platform::blocco_cartella> blocco;
  platform::errore_file occupata;
  if (!blocca_in_lettura(fs, *dir, attesa, blocco, occupata)) {
    riporta_errore(err, occupata, "plot");
    return tool::uscita_ingresso;
  }
  std::string nome, codice;
  if (auto e = scegli_pacchetto(fs, *dir, o.valore("--name"), o.valore("--code"), "draw", nome,
                                codice)) {
    err << "scenario-tool plot: " << e->testo << "\n";
    return e->uscita;
  }

  scenario_letto s;
  if (auto e = leggi_scenario(fs, *dir, nome, codice, s)) {
    err << "scenario-tool plot: " << per_terminale(e->testo) << "\n";
    return e->uscita;
  }
  blocco.reset();
  std::string testo = disegno(s).svg();
  // To standard output: a write that fails there is reported, with status
  // 73, once the verb is done (main.cpp).
  if (*file == "-") return out << testo, 0;
  // Written beside its target and put in its place in one step, as the
  // build's files are: an earlier picture is replaced whole or kept, and
  // what is not a file at the name (a device, a pipe) is refused.
  // What a plot killed while it wrote there left behind goes first.
  build::togli_temporanei_orfani(fs, cartella_di(*file));
  platform::errore_file problema;
  auto f = fs.crea(*file, problema);
  if (!f || !f->scrivi(testo.data(), testo.size(), problema) || !f->conferma(problema)) {
    riporta_errore(err, problema, "plot");
    return tool::uscita_scrittura;
  }
  return 0;
}

}  // namespace tool
