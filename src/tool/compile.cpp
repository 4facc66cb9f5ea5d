// `scenario-tool compile`: an author's texts through the same compilation,
// validation and competition codes as the builder, into a folder of choice.
#include <ostream>

#include "build/codici.hpp"
#include "build/diagnostica.hpp"
#include "reader/codepage.hpp"
#include "tool/decodifica.hpp"
#include "tool/ingressi.hpp"
#include "tool/json.hpp"
#include "tool/nomi.hpp"
#include "tool/verbi.hpp"

namespace tool {
namespace {

std::string json_errore(const platform::Errore& e) {
  return "\"error\": {\"file\": " + json_stringa(e.file) + ", \"reason\": " + json_stringa(e.motivo) + "}";
}

// A run that ends before it compiles: the reason on stderr and, with --json,
// in the object on stdout.
int rifiuta(const richiesta_compilazione& r, const platform::Errore& e, int uscita, std::ostream& out,
            std::ostream& err) {
  err << "scenario-tool: " << per_terminale(e.testo()) << "\n";
  if (r.json) out << "{" << json_errore(e) << ", \"written\": []}\n";
  return uscita;
}

}  // namespace

void riporta_compilazione(const model::stato_build& s, const build::esito& e, const build::sorgenti& src,
                          std::ostream& out, std::ostream& err) {
  if (s.codice_errore != 0) err << per_terminale(build::diagnostica_codice(s, s.codice_errore, src).testo()) << "\n";
  for (const std::string& f : e.scritti) out << "wrote " << f << "\n";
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
    return rifiuta(r, problema, uscita_ingresso, out, err);
  if (r.crea_cartella && !prepara_cartella(r.cartella, problema))
    return rifiuta(r, problema, build::uscita_errore_file, out, err);
  // The folder is this run's until it ends: another run waits for it.
  auto blocco = fs.blocca_cartella(r.cartella, avviso_attesa(r.cartella, err), problema);
  if (!blocco) return rifiuta(r, problema, build::uscita_errore_file, out, err);

  model::stato_build s;
  s.nome_scenario = reader::utf8_a_cp1252(r.nome);
  s.codice_scenario = reader::utf8_a_cp1252(r.codice);

  const build::sorgenti src{r.linea, r.treno, testi.linea.byte, testi.treno.byte};
  std::vector<build::diagnostica> avvisi = build::avvisi_codifica(r.linea, testi.linea.byte);
  for (auto& a : build::avvisi_codifica(r.treno, testi.treno.byte)) avvisi.push_back(a);
  if (!r.json) {
    for (const auto& a : avvisi) err << per_terminale(a.testo()) << "\n";
  }

  std::int32_t fermo = build::compila(s, r.piano ? 1 : 0, testi);

  build::esito e;
  struct finestra_muta final : platform::Finestra {
    void mostra_attesa(std::string_view) override {}
    void messaggio(std::string_view, std::string_view) override {}
    void chiudi() override {}
  } muta;
  build::ambiente amb{fs, muta, r.cartella};
  if (!s.celle.esiste()) {
    e.uscita = build::uscita_senza_uscite;
  } else if (fermo != 0) {
    e.fermo = fermo;
    e.uscita = build::uscita_senza_uscite;
    if (!r.json) {
      err << build::messaggio_errore(fermo) << "\n";
      err << per_terminale(build::diagnostica_codice(s, fermo, src).testo()) << "\n";
    }
  } else if (build::scrivi_uscite(s, amb, e)) {
    e.uscita = s.codice_errore == 0 ? build::uscita_ok : build::uscita_con_codice;
  }
  if (e.errore) err << "scenario-tool: " << per_terminale(e.errore->testo()) << "\n";

  std::int32_t codice = fermo != 0 ? fermo : s.codice_errore;
  if (r.json) {
    build::diagnostica d = build::diagnostica_codice(s, codice, src);
    out << "{\"codice_errore\": " << codice << ", \"posizione_errore\": " << s.posizione_errore
        << ", \"message\": " << json_stringa(build::spiegazione(codice)) << ", \"written\": [";
    for (std::size_t i = 0; i < e.scritti.size(); ++i) out << (i ? ", " : "") << json_stringa(e.scritti[i]);
    out << "]";
    if (e.errore) out << ", " << json_errore(*e.errore);
    if (!d.file.empty()) out << ", \"file\": " << json_stringa(d.file);
    if (d.riga) out << ", \"line\": " << *d.riga;
    if (codice != 0) out << ", \"diagnostic\": " << json_stringa(d.testo());
    if (!avvisi.empty()) {
      out << ", \"warnings\": [";
      for (std::size_t i = 0; i < avvisi.size(); ++i) out << (i ? ", " : "") << json_stringa(avvisi[i].testo());
      out << "]";
    }
    out << "}\n";
  } else {
    if (fermo == 0) riporta_compilazione(s, e, src, out, err);
    if (!s.celle.esiste()) err << "no cell table: nothing written\n";
  }
  return e.uscita;
}

}  // namespace tool
