// `scenario-tool card`: the timetable card written from the train run, so
// that it shows every station of the run, and every stop with the run's own
// time, in the layout the card check reads (cells between vertical bars, the
// fifth the place, the sixth its times) and in the documents' encoding
// (Windows-1252) and line ends (CR LF).
#include <algorithm>
#include <cstdio>
#include <ostream>

#include "build/nomi_file.hpp"
#include "checks/avvisi.hpp"
#include "model/codepage.hpp"
#include "tool/ingressi.hpp"
#include "tool/nomi.hpp"
#include "tool/opzioni.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

constexpr std::string_view uso_card =
    "usage: scenario-tool card --run FILE [--out FILE] [--force]\n"
    "\n"
    "Writes the timetable card from the train run: every station of the run with its\n"
    "route position, and every stop with its time (the departure at the first, the\n"
    "arrival and departure between, the arrival at the last), so that 'pack' finds the\n"
    "card and the run agree. The arrival is the departure less the stop value in\n"
    "seconds. The card is in Windows-1252 with CR LF line ends, as the documents are.\n"
    "  --out FILE  the card to write (default: NAME_CODE_scheda_treno.txt beside the\n"
    "              train run NAME_CODE-.txt)\n"
    "  --force     replace a card that is there already\n";

constexpr std::string_view a_capo = "\r\n";

// `testo` padded with blanks to `larghezza` bytes (never cut).
std::string a_sinistra(std::string testo, std::size_t larghezza) {
  if (testo.size() < larghezza) testo.append(larghezza - testo.size(), ' ');
  return testo;
}
std::string a_destra(const std::string& testo, std::size_t larghezza) {
  return testo.size() < larghezza ? std::string(larghezza - testo.size(), ' ') + testo : testo;
}
std::string al_centro(const std::string& testo, std::size_t larghezza) {
  if (testo.size() >= larghezza) return testo;
  const std::size_t prima = (larghezza - testo.size()) / 2;
  return a_sinistra(std::string(prima, ' ') + testo, larghezza);
}

// "h:mm" of a time in seconds of the day, two places for the hours.
std::string ora(std::int64_t secondi) {
  secondi = std::max<std::int64_t>(secondi, 0);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%2lld:%02lld", static_cast<long long>(secondi / 3600),
                static_cast<long long>(secondi / 60 % 60));
  return buf;
}

// The route position as kilometres and metres, "12+345".
std::string progressiva(std::int64_t metri) {
  const std::int64_t assoluti = metri < 0 ? -metri : metri;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%s%lld+%03lld", metri < 0 ? "-" : "",
                static_cast<long long>(assoluti / 1000), static_cast<long long>(assoluti % 1000));
  return buf;
}

// The times cell (16 wide): the departure alone to the right at the first
// stop, the arrival alone to the left at the last, both between; blank where
// the train passes.
std::string cella_orari(const checks::stazione_della_corsa& s, bool prima, bool ultima) {
  if (!s.ferma) return std::string(16, ' ');
  const std::int64_t partenza = s.ore * 3600 + s.minuti * 60 + s.secondi;
  if (ultima && !prima) return a_sinistra(ora(partenza), 16);
  if (prima) return std::string(10, ' ') + ora(partenza) + " ";
  return ora(partenza - s.sosta) + "     " + ora(partenza) + " ";
}

// A place as a cell holds it: a vertical bar would split the row, so it is
// written as a slash.
std::string luogo(std::string nome) {
  std::replace(nome.begin(), nome.end(), '|', '/');
  return nome;
}

std::string testata(const std::string& treno, const std::string& da, const std::string& a) {
  std::string t = std::string(a_capo) + std::string(a_capo);
  t += "  ___________________" + std::string(47, ' ') + "______________" + std::string(a_capo);
  t +=
      " |                   |" + al_centro("SCHEDA", 45) + "|              |" + std::string(a_capo);
  t += " |" + al_centro(treno, 19) + "|" + a_sinistra("   da: " + da, 45) + "|              |" +
       std::string(a_capo);
  t += " |___________________|" + a_sinistra("   a: " + a, 45) + "|              |" +
       std::string(a_capo);
  t += std::string(67, ' ') + "|______________|" + std::string(a_capo) + std::string(a_capo);
  t += "  " + std::string(80, '_') + std::string(a_capo);
  t += " | Vel.| Vel.| Progr Km |  No |   Localita' di  Servizio   |     Orario     | Rec |" +
       std::string(a_capo);
  t += " | Lim.|Marc.|          |  Rs |                            |                |     |" +
       std::string(a_capo);
  return t;
}

constexpr std::string_view riga_chiusa =
    " |_____|_____|__________|_____|____________________________|________________|_____|";

// The card's bytes for the stations of a run; `treno` is the train's code as
// the card heads it (Windows-1252, may be empty).
std::string scheda_della_corsa(const std::vector<checks::stazione_della_corsa>& stazioni,
                               const std::string& treno) {
  std::size_t prima = stazioni.size(), ultima = stazioni.size();
  for (std::size_t k = 0; k < stazioni.size(); ++k) {
    if (!stazioni[k].ferma) continue;
    if (prima == stazioni.size()) prima = k;
    ultima = k;
  }
  const auto nome_di = [&](std::size_t k) {
    return k < stazioni.size() ? luogo(stazioni[k].nome) : std::string();
  };
  std::string t =
      testata(treno.empty() ? "TRENO" : "TRENO " + treno, nome_di(prima), nome_di(ultima));
  t += std::string(riga_chiusa) + std::string(a_capo);
  for (std::size_t k = 0; k < stazioni.size(); ++k) {
    const checks::stazione_della_corsa& s = stazioni[k];
    t += " |     |     |" + a_destra(progressiva(s.posizione), 8) + "  |     | " +
         a_sinistra(luogo(s.nome), 27) + "|" + cella_orari(s, k == prima, k == ultima) + "|     |" +
         std::string(a_capo);
  }
  t += " |     |     |          |     |                            |                |     |" +
       std::string(a_capo);
  return t + std::string(riga_chiusa) + std::string(a_capo);
}

// The file name without its folders, and the folder (empty for none).
std::pair<std::string, std::string> dividi(const std::string& percorso) {
  const std::size_t barra = percorso.find_last_of("/\\");
  if (barra == std::string::npos) return {std::string(), percorso};
  return {percorso.substr(0, barra + 1), percorso.substr(barra + 1)};
}

// The card's path (`--out`, else NAME_CODE_scheda_treno.txt beside the run)
// and the code that heads it; the usage message when there is none.
std::optional<std::string> scegli_percorso(const opzioni& o, std::string& percorso,
                                           std::string& codice) {
  const auto [cartella, file] = dividi(*o.valore("--run"));
  const auto radice = build::radice_da_treno_txt(file);
  if (radice) {
    const std::size_t u = radice->rfind('_');
    if (u != std::string::npos) codice = std::string(radice->substr(u + 1));
  }
  if (auto dato = o.valore("--out")) {
    percorso = *dato;
    return std::nullopt;
  }
  if (!radice || radice->empty())
    return "the train run is not named NAME_CODE-.txt: name the card with --out";
  percorso = cartella + std::string(*radice) + std::string(build::coda_scheda);
  return std::nullopt;
}

}  // namespace

int verbo_card(std::span<const std::string> args, std::ostream& out, std::ostream& err) {
  const opzioni o = analizza(args, {"--run", "--out"}, {"--force", "--help", "-h"});
  if (o.ha("--help") || o.ha("-h")) return out << uso_con_uscite(uso_card, "card"), 0;
  if (!o.errore.empty()) return errore_uso(err, "card", o.errore);
  if (!o.valore("--run")) return errore_uso(err, "card", "missing --run");
  std::string percorso, codice;
  if (auto difetto = scegli_percorso(o, percorso, codice)) return errore_uso(err, "card", *difetto);

  auto fs = platform::file_system_nativo();
  std::string treno;
  platform::errore_file problema;
  if (!fs->leggi(*o.valore("--run"), treno, problema)) {
    riporta_errore(err, problema, "card");
    return uscita_ingresso;
  }
  if (!o.ha("--force") && fs->esiste(percorso)) {
    err << "scenario-tool card: " << per_terminale(percorso)
        << " is there already: nothing written (--force replaces it)\n";
    return uscita_scrittura;
  }
  const auto stazioni = checks::stazioni_della_corsa(treno);
  if (stazioni.empty())
    err << "scenario-tool card: the train run has no station row that reads: the card has no "
           "stations ('check' says why)\n";
  if (std::any_of(stazioni.begin(), stazioni.end(), [](const checks::stazione_della_corsa& s) {
        return s.nome.find('|') != std::string::npos;
      }))
    err << "scenario-tool card: a station's name holds '|', which the card's cells cannot: it is "
           "written as '/' (the card check will not find that station)\n";
  const bool codice_scrivibile = model::utf8_valido(codice) && build::in_cp1252(codice);
  const std::string byte =
      scheda_della_corsa(stazioni, codice_scrivibile ? model::utf8_a_cp1252(codice) : "");
  auto f = fs->crea(percorso, problema);
  if (!f || !f->scrivi(byte.data(), byte.size(), problema) || !f->conferma(problema)) {
    riporta_errore(err, problema, "card");
    return uscita_scrittura;
  }
  out << "wrote " << per_terminale(percorso) << "\n";
  return 0;
}

}  // namespace tool
