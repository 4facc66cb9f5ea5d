// `scenario-tool compile`: an author's texts through the same compilation,
// validation and competition codes as the builder, into a folder of choice.
#include <algorithm>
#include <ostream>

#include "checks/diagnostica.hpp"
#include "model/codepage.hpp"
#include "tool/ingressi.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/rendering.hpp"
#include "tool/uscite.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

// A run that ends before it compiles: the reason on stderr and, with --json,
// in the object on stdout.
int rifiuta(const richiesta_compilazione& r, const platform::errore_file& e, int uscita,
            std::ostream& out, std::ostream& err) {
  riporta_errore(err, e);
  if (r.json) {
    json o = json::object();
    o["error"] = json_errore(e.file, e.motivo);
    o["written"] = json::array();
    scrivi_json(out, o);
  }
  return uscita;
}

// "1 error and 2 warnings", "2 warnings".
std::string conta(int errori, int avvisi) {
  auto n = [](int k, const char* una, const char* piu) {
    return std::to_string(k) + " " + (k == 1 ? una : piu);
  };
  if (errori == 0) return n(avvisi, "warning", "warnings");
  if (avvisi == 0) return n(errori, "error", "errors");
  return n(errori, "error", "errors") + " and " + n(avvisi, "warning", "warnings");
}

// The record of the code the build left.
std::optional<model::diagnostica> ultima_di(const model::stato_build& s, std::int32_t codice) {
  std::optional<model::diagnostica> ultima;
  for (const model::diagnostica& d : s.registro.voci) {
    if (d.codice == codice) ultima = d;
  }
  return ultima;
}

// The outcome as one JSON object on stdout; `rifiutato` says why nothing was
// written, when --deny-warnings refused the package.
void riporta_json(std::ostream& out, std::int32_t codice, std::int32_t posizione,
                  const std::vector<std::string>& scritti, const platform::errore_file* errore,
                  const checks::esito_controllo& c, const checks::testi_autore& t,
                  const std::optional<model::diagnostica>& ultima, const std::string& rifiutato,
                  const std::string& pacchetto) {
  const model::diagnostica* d = nullptr;
  for (const model::diagnostica& x : c.diagnostiche) {
    if (ultima && x.codice == ultima->codice && x.testo == ultima->testo &&
        x.riga.inizio == ultima->riga.inizio && x.item.inizio == ultima->item.inizio)
      d = &x;
  }
  json o = json::object();
  o["codice_errore"] = codice;
  o["posizione_errore"] = posizione;
  o["message"] = checks::forma_messaggio(codice);
  o["written"] = scritti;
  if (!rifiutato.empty()) o["refused"] = rifiutato;
  if (errore) o["error"] = json_errore(errore->file, errore->motivo, pacchetto);
  if (d) {
    const luogo l = luogo_di(*d, t);
    if (!l.file.empty()) o["file"] = l.file;
    if (l.in_testo) o["line"] = l.riga;
    o["diagnostic"] = riga_breve(*d, t);
  }
  json avvisi = json::array();
  std::size_t omesse[3];
  for (const model::diagnostica* x : checks::da_mostrare(c.diagnostiche, omesse)) {
    if (x->grav == model::gravita::avviso) avvisi.push_back(riga_breve(*x, t));
  }
  if (!avvisi.empty()) o["warnings"] = std::move(avvisi);
  o["diagnostics"] = json_diagnostiche(c.diagnostiche, t);
  scrivi_json(out, o);
}

// The texts checked before anything is made: with a warning, the check is
// reported with why nothing is written, and the answer is true.
bool rifiuta_per_avvisi(const richiesta_compilazione& r, const reader::testi_scenario& testi,
                        bool colore, std::ostream& out, std::ostream& err) {
  checks::testi_autore t{r.linea,
                         r.treno,
                         testi.linea,
                         testi.treno,
                         model::utf8_a_cp1252(r.nome),
                         model::utf8_a_cp1252(r.codice),
                         r.piano ? 1 : 0};
  const checks::esito_controllo c = checks::controlla(t);
  if (c.avvisi == 0) return false;
  const std::string perche = conta(c.errori, c.avvisi) + " and --deny-warnings: nothing written";
  const std::int32_t codice = c.fermo != 0 ? c.fermo : c.stato.codice_errore;
  if (r.json) {
    riporta_json(out, codice, c.stato.posizione_errore, {}, nullptr, c, t,
                 ultima_di(c.stato, codice), perche, {});
  } else {
    rendi_tutte(c, t, resa{colore}, err, perche);
  }
  return true;
}

// The build proper into the folder this run holds, then its diagnostics:
// this build's own, then those past the rows that stopped it. Gives the
// exit status.
int costruisci_e_riporta(const richiesta_compilazione& r, reader::testi_scenario testi,
                         build::ambiente& amb, const build::cartella_presa& presa, bool colore,
                         std::ostream& out, std::ostream& err) {
  model::stato_build s;
  s.nome_scenario = model::utf8_a_cp1252(r.nome);
  s.codice_scenario = model::utf8_a_cp1252(r.codice);

  build::esito e = build::costruisci(s, r.piano ? 1 : 0, std::move(testi), amb, presa, nullptr);
  const std::int32_t fermo = e.fermo;
  if (e.errore) riporta_errore(err, e);

  const std::int32_t codice = fermo != 0 ? fermo : s.codice_errore;
  const std::int32_t posizione = s.posizione_errore;
  const bool celle = s.celle.esiste();
  const std::optional<model::diagnostica> ultima = ultima_di(s, codice);
  checks::testi_autore t{
      r.linea,         r.treno,           std::move(e.testi.linea), std::move(e.testi.treno),
      s.nome_scenario, s.codice_scenario, r.piano ? 1 : 0};
  const checks::esito_controllo& c =
      tieni_fino_alla_fine(checks::controlla_compilato(t, std::move(s), fermo));

  if (r.json) {
    riporta_json(out, codice, posizione, e.scritti, e.errore ? &*e.errore : nullptr, c, t, ultima,
                 {}, build::stato_pacchetto(e));
  } else {
    riporta_compilazione(c, t, e, out, err, colore);
    if (!celle) err << "no cell table: nothing written\n";
  }
  return e.uscita;
}

}  // namespace

// The diagnostics, then one line that sums them up: "compiled with 2
// warnings" when the package was written.
void riporta_compilazione(const checks::esito_controllo& c, const checks::testi_autore& t,
                          const build::esito& e, std::ostream& out, std::ostream& err,
                          bool colore) {
  rendi_tutte(c, t, resa{colore}, err,
              e.scritti.empty() ? std::string() : "compiled with " + conta(c.errori, c.avvisi));
  for (const std::string& f : e.scritti) out << "wrote " << per_terminale(f) << "\n";
}

int compila_scenario(const richiesta_compilazione& r, std::ostream& out, std::ostream& err) {
  auto fs = platform::file_system_nativo();
  return compila_scenario(r, *fs, out, err);
}

int compila_scenario(const richiesta_compilazione& r, platform::file_system& fs, std::ostream& out,
                     std::ostream& err) {
  // The message of a stop at a taken reserved place goes to stderr, not
  // into the JSON object.
  finestra_console finestra(r.json ? nullptr : &err);
  build::ambiente amb{fs, finestra, r.cartella};
  amb.in_attesa = avviso_attesa(r.cartella, err);
  amb.attesa = r.attesa;
  amb.avviso = avviso_riordino(r.cartella, err);
  // The folder is this run's until it ends (another run waits for it), and a
  // replace an interrupted run left there is finished before the texts are
  // read. A folder yet to be made has nothing to finish: it is made once the
  // texts are read, so that an unreadable text leaves nothing behind.
  platform::errore_file problema;
  std::unique_ptr<build::cartella_presa> blocco;
  auto prendi = [&] {
    build::esito presa;
    blocco = build::blocca_cartella(amb, presa);
    if (!blocco) problema = *presa.errore;
    return blocco != nullptr;
  };
  std::vector<std::string> dentro;
  platform::errore_file ignorato;
  const bool c_e = !r.crea_cartella || fs.elenca(r.cartella, dentro, ignorato);
  if (c_e && !prendi()) return rifiuta(r, problema, build::uscita_errore_file, out, err);
  reader::testi_scenario testi;
  if (!carica_testi_autore(fs, r.linea, r.treno, testi, problema))
    return rifiuta(r, problema, tool::uscita_ingresso, out, err);
  if (!r.json && !r.nota_nomi.empty()) err << r.nota_nomi << "\n";
  const bool colore =
      usa_colore(colore_da(r.colore).value_or(scelta_colore::automatico), stderr_terminale());

  // With --deny-warnings the texts are checked first: any warning, and the
  // folder is neither made nor touched.
  if (r.nega_avvisi && rifiuta_per_avvisi(r, testi, colore, out, err))
    return build::uscita_con_codice;

  if (!blocco && (!fs.crea_cartella(r.cartella, problema) || !prendi()))
    return rifiuta(r, problema, build::uscita_errore_file, out, err);

  return costruisci_e_riporta(r, std::move(testi), amb, *blocco, colore, out, err);
}

}  // namespace tool
