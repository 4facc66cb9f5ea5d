// `scenario-tool check` on a line description and a train run given as bytes
// (split at fuzz::separatore): the faithful build, the check that reads on
// past the rows that stop a text, the messages, the rendering and the JSON. The faithful
// build must be exactly the build's own; every diagnostic must name a code
// of the table and point inside its text; what is shown of a row must stay
// short whatever the row's length.
#include <cstdint>
#include <string>
#include <string_view>

#include "build/build.hpp"
#include "checks/controllo.hpp"
#include "comune.hpp"
#include "model/codici.hpp"
#include "tool/rendering.hpp"

namespace {

bool dentro(model::intervallo i, std::string_view t) {
  return i.inizio <= i.fine && i.fine <= t.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  const fuzz::testi f = fuzz::dividi(std::string_view(reinterpret_cast<const char*>(dati), n));
  checks::testi_autore t;
  t.nome_linea = "linea.txt";
  t.nome_treno = "corsa.txt";
  t.linea = {true, true, std::string(f.linea), false};
  t.treno = {true, true, std::string(f.treno), false};

  const checks::esito_controllo e = checks::controlla(t);

  // The faithful build, alone.
  model::stato_build s;
  s.nome_scenario = t.nome;
  s.codice_scenario = t.codice;
  reader::testi_scenario testi{t.linea, t.treno};
  const std::int32_t fermo = build::compila(s, t.flag_tracciato, testi);
  // Past a row that stops a text the check reads on: its tables are the
  // build's where nothing stopped it.
  const model::registro_diagnostiche& reg = e.stato.registro;
  if (!reg.fermato && !reg.linea_oltre && !reg.treno_oltre) {
    FUZZ_CONTROLLA(e.fermo == fermo);
    FUZZ_CONTROLLA(e.stato.codice_errore == s.codice_errore);
    FUZZ_CONTROLLA(e.stato.posizione_errore == s.posizione_errore);
    FUZZ_CONTROLLA(e.stato.celle.celle() == s.celle.celle());
  }

  int errori = 0, avvisi = 0;
  bool codice_visto = false;
  const std::int32_t codice = fermo != 0 ? fermo : s.codice_errore;
  for (const model::diagnostica& d : e.diagnostiche) {
    if (d.grav == model::gravita::errore) ++errori;
    if (d.grav == model::gravita::avviso) ++avvisi;
    if (d.grav != model::gravita::nota) FUZZ_CONTROLLA(model::voce(d.codice) != nullptr);
    // The code the build left, or the one error that says the texts are swapped.
    codice_visto |= codice != 0 && (d.codice == codice || d.codice == model::e_testi_scambiati);
    FUZZ_CONTROLLA(!d.messaggio.empty());
    const std::string_view testo = d.testo == model::testo_sorgente::linea   ? f.linea
                                   : d.testo == model::testo_sorgente::treno ? f.treno
                                                                             : std::string_view{};
    FUZZ_CONTROLLA(dentro(d.riga, testo) && dentro(d.item, testo));
    const tool::luogo l = tool::luogo_di(d, t);
    if (d.testo != model::testo_sorgente::nessuno) FUZZ_CONTROLLA(l.riga >= 1 && l.colonna >= 1);
    const std::string r = tool::rendi(d, t, tool::resa{});
    FUZZ_CONTROLLA(r.size() < 4096);
  }
  FUZZ_CONTROLLA(errori == e.errori && avvisi == e.avvisi);
  // Where a row stopped a text, the build's last code may come from the
  // validation of what that row left half-done, which the check undoes.
  const bool fermato = reg.fermato || reg.linea_oltre || reg.treno_oltre;
  FUZZ_CONTROLLA(codice == 0 || codice_visto || fermato);
  FUZZ_CONTROLLA(!tool::testo_json(tool::json_diagnostiche(e.diagnostiche, t)).empty());
  return 0;
}
