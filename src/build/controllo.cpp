/*
 * Checks an author's two texts without writing any file. It compiles them with compila and turns
 * the stopping code, or else the build's stored error code, into one diagnostic whose spans point
 * at the faulty row and its first item. It then appends the warnings pass and counts errors and
 * warnings over everything collected. posizione_in and inizio_riga convert between byte offsets
 * and lines, taking "\r\n", a lone "\r" and a lone "\n" each as one break.
 */
#include "build/controllo.hpp"

#include "build/avvisi.hpp"
#include "build/build.hpp"
#include "build/diagnostica.hpp"

namespace build {

// An offset past the text is clamped to its end. Example: "ab\r\ncd" at offset 5 skips the "\r\n"
// pair as one break, sets inizio to 4 and gives column 5 - 4 + 1 = 2.
linea_colonna posizione_in(std::string_view testo, std::size_t offset) {
  linea_colonna lc;
  std::size_t inizio = 0;
  for (std::size_t i = 0; i < offset && i < testo.size(); ++i) {
    if (testo[i] == '\n' || testo[i] == '\r') {
      if (testo[i] == '\r' && i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
      ++lc.riga;
      inizio = i + 1;
    }
  }
  lc.colonna = static_cast<int>((offset < testo.size() ? offset : testo.size()) - inizio) + 1;
  return lc;
}

namespace {

// The byte offset where 1-based line `riga` starts.
std::size_t inizio_riga(std::string_view testo, int riga) {
  // A riga of 1 or less gives 0, and a line beyond the last break gives the text's size.
  std::size_t i = 0;
  for (int r = 1; r < riga && i < testo.size(); ++i) {
    if (testo[i] == '\n' || testo[i] == '\r') {
      if (testo[i] == '\r' && i + 1 < testo.size() && testo[i + 1] == '\n') ++i;
      ++r;
    }
  }
  return i;
}

}  // namespace

// A first version: the faithful build's last code at its row, and the
// warnings pass.
esito_controllo controlla(const testi_autore& t) {
  esito_controllo e;
  e.stato.nome_scenario = t.nome;
  e.stato.codice_scenario = t.codice;
  reader::testi_scenario testi{t.linea, t.treno};
  e.fermo = compila(e.stato, t.flag_tracciato, testi);
  // A taken reserved place (1250 or 1251) outranks whatever error code the compilation stored.
  const std::int32_t codice = e.fermo != 0 ? e.fermo : e.stato.codice_errore;
  if (codice != 0) {
    const sorgenti src{t.nome_linea, t.nome_treno, t.linea.byte, t.treno.byte};
    diagnostica d = diagnostica_codice(e.stato, codice, src);
    model::diagnostica r;
    r.codice = std::to_string(codice);
    r.messaggio = d.messaggio.substr(d.messaggio.find(": ") + 2);
    if (!d.file.empty()) {
      // Any file name other than the line text's counts as the train text.
      r.testo = d.file == t.nome_linea ? model::testo_sorgente::linea : model::testo_sorgente::treno;
    }
    if (d.riga && r.testo != model::testo_sorgente::nessuno) {
      std::string_view testo = r.testo == model::testo_sorgente::linea ? t.linea.byte : t.treno.byte;
      // The row span runs from the line's first non-space byte to its break. The item span stops
      // at the row's first comma, or at the break when the comma lies beyond it or is absent.
      std::size_t a = inizio_riga(testo, *d.riga);
      while (a < testo.size() && testo[a] == ' ') ++a;
      std::size_t b = testo.find_first_of("\r\n", a);
      if (b == std::string_view::npos) b = testo.size();
      std::size_t virgola = testo.find(',', a);
      r.riga = {a, b};
      r.item = {a, virgola < b ? virgola : b};
    }
    e.diagnostiche.push_back(std::move(r));
  }
  // Warnings are gathered whether or not an error was found.
  aggiungi_avvisi(t.linea.byte, t.treno.byte, e.stato, e.diagnostiche);
  for (const auto& d : e.diagnostiche) {
    if (d.grav == model::gravita::errore) ++e.errori;
    if (d.grav == model::gravita::avviso) ++e.avvisi;
  }
  return e;
}

}  // namespace build
