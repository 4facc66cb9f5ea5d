#include "build/controllo.hpp"

#include "build/avvisi.hpp"
#include "build/build.hpp"

namespace build {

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

// A first version: the faithful build, and the warnings pass.
esito_controllo controlla(const testi_autore& t) {
  esito_controllo e;
  e.stato.nome_scenario = t.nome;
  e.stato.codice_scenario = t.codice;
  reader::testi_scenario testi{t.linea, t.treno};
  e.fermo = compila(e.stato, t.flag_tracciato, testi);
  aggiungi_avvisi(t.linea.byte, t.treno.byte, e.stato, e.diagnostiche);
  for (const auto& d : e.diagnostiche) {
    if (d.grav == model::gravita::errore) ++e.errori;
    if (d.grav == model::gravita::avviso) ++e.avvisi;
  }
  return e;
}

}  // namespace build
