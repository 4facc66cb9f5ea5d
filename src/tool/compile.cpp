// `scenario-tool compile`: an author's texts through the same compilation,
// validation and competition codes as the builder, into a folder of choice.
#include <algorithm>
#include <ostream>

#include "build/diagnostica.hpp"
#include "model/codepage.hpp"
#include "tool/ingressi.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/rendering.hpp"
#include "tool/verbi.hpp"
#include "tool/uscite.hpp"

namespace tool {
namespace {

std::string json_errore(const platform::Errore& e) {
  return "\"error\": {\"file\": " + json_stringa(e.file) + ", \"reason\": " + json_stringa(e.motivo) + "}";
}

// A run that ends before it compiles: the reason on stderr and, with --json,
// in the object on stdout.
int rifiuta(const richiesta_compilazione& r, const platform::Errore& e, int uscita, std::ostream& out,
            std::ostream& err) {
  riporta_errore(err, e);
  if (r.json) out << "{" << json_errore(e) << ", \"written\": []}\n";
  return uscita;
}

}  // namespace

void riporta_compilazione(const build::esito_controllo& c, const build::testi_autore& t, const build::esito& e,
                          std::ostream& out, std::ostream& err, bool colore) {
  rendi_tutte(c, t, resa{colore}, err);
  for (const std::string& f : e.scritti) out << "wrote " << per_terminale(f) << "\n";
}

int compila_scenario(const richiesta_compilazione& r, std::ostream& out, std::ostream& err) {
  auto fs = platform::file_system_nativo();
  return compila_scenario(r, *fs, out, err);
}

int compila_scenario(const richiesta_compilazione& r, platform::FileSystem& fs, std::ostream& out,
                     std::ostream& err) {
  reader::testi_scenario testi;
  platform::Errore problema;
  if (!carica_testi_autore(fs, r.linea, r.treno, testi, problema))
    return rifiuta(r, problema, tool::uscita_ingresso, out, err);
  if (r.crea_cartella && !fs.crea_cartella(r.cartella, problema))
    return rifiuta(r, problema, build::uscita_errore_file, out, err);
  // The folder is this run's until it ends: another run waits for it.
  auto blocco = fs.blocca_cartella(r.cartella, avviso_attesa(r.cartella, err), problema);
  if (!blocco) return rifiuta(r, problema, build::uscita_errore_file, out, err);

  model::stato_build s;
  s.nome_scenario = model::utf8_a_cp1252(r.nome);
  s.codice_scenario = model::utf8_a_cp1252(r.codice);

  // The message of a stop at a taken reserved place goes to stderr, not
  // into the JSON object.
  finestra_console finestra(r.json ? nullptr : &err);
  build::ambiente amb{fs, finestra, r.cartella};
  build::esito e = build::costruisci(s, r.piano ? 1 : 0, std::move(testi), amb, nullptr);
  const std::int32_t fermo = e.fermo;
  if (e.errore) riporta_errore(err, *e.errore);

  // The diagnostics: this build's own, then those past the rows that stopped it.
  const std::int32_t codice = fermo != 0 ? fermo : s.codice_errore;
  const std::int32_t posizione = s.posizione_errore;
  const bool celle = s.celle.esiste();
  std::optional<model::diagnostica> ultima;  // the record of the code the build left
  for (const model::diagnostica& d : s.registro.voci) {
    if (d.codice == model::chiave(codice)) ultima = d;
  }
  build::testi_autore t{r.linea, r.treno, std::move(e.testi.linea), std::move(e.testi.treno), s.nome_scenario,
                        s.codice_scenario, r.piano ? 1 : 0};
  const build::esito_controllo c = build::controlla_compilato(t, std::move(s), fermo);

  if (r.json) {
    const model::diagnostica* d = nullptr;
    for (const model::diagnostica& x : c.diagnostiche) {
      if (ultima && x.codice == ultima->codice && x.testo == ultima->testo && x.riga.inizio == ultima->riga.inizio &&
          x.item.inizio == ultima->item.inizio)
        d = &x;
    }
    out << "{\"codice_errore\": " << codice << ", \"posizione_errore\": " << posizione
        << ", \"message\": " << json_stringa(build::forma_messaggio(codice)) << ", \"written\": [";
    for (std::size_t i = 0; i < e.scritti.size(); ++i) out << (i ? ", " : "") << json_stringa(e.scritti[i]);
    out << "]";
    if (e.errore) out << ", " << json_errore(*e.errore);
    if (d) {
      const luogo l = luogo_di(*d, t);
      if (!l.file.empty()) out << ", \"file\": " << json_stringa(l.file);
      if (l.in_testo) out << ", \"line\": " << l.riga;
      out << ", \"diagnostic\": " << json_stringa(riga_breve(*d, t));
    }
    std::vector<std::string> avvisi;
    for (const model::diagnostica& x : c.diagnostiche) {
      if (x.grav == model::gravita::avviso) avvisi.push_back(riga_breve(x, t));
    }
    if (!avvisi.empty()) {
      out << ", \"warnings\": [";
      for (std::size_t i = 0; i < avvisi.size(); ++i) out << (i ? ", " : "") << json_stringa(avvisi[i]);
      out << "]";
    }
    out << ", \"diagnostics\": " << json_diagnostiche(c.diagnostiche, t) << "}\n";
  } else {
    const bool colore = usa_colore(colore_da(r.colore).value_or(scelta_colore::automatico), stderr_terminale());
    riporta_compilazione(c, t, e, out, err, colore);
    if (!celle) err << "no cell table: nothing written\n";
  }
  return e.uscita;
}

}  // namespace tool
