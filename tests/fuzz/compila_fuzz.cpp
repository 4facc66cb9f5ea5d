// The whole compilation of a line description and a train run given as bytes
// (split at fuzz::separatore), with the plan and without it, as `scenario-tool
// compile` makes it: the compilation, the record of the code left, and the
// three output files, written into memory. Every code recorded must be one
// the tool can explain, recorded where it arose; what is written must have
// the size the tables promise and must read back, through the tools'
// decoders, into the very tables it was written from.
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "build/build.hpp"
#include "checks/avvisi.hpp"
#include "checks/diagnostica.hpp"
#include "comune.hpp"
#include "model/codici.hpp"
#include "model/file_binari.hpp"
#include "model/lettura_binari.hpp"

namespace {

void controlla_record(const model::tabella_stazioni& t) {
  model::scrittore_memoria w;
  model::scrivi_record(t, w);
  FUZZ_CONTROLLA(w.svuota());
  FUZZ_CONTROLLA(w.dati.size() == model::dimensione_record(t));
  std::istringstream in(w.dati);
  model::cursore_byte c(in, w.dati.size());
  model::tabella_stazioni letta;
  model::errore_formato e;
  FUZZ_CONTROLLA(model::leggi_record(c, letta, e));
  for (int k = 0; k < model::numero_voci; ++k) {
    model::voce_stazione attesa = t[k];
    if (attesa.testo.size() > 0xFFFF) attesa.testo.resize(0xFFFF);  // the length field is 16 bits
    FUZZ_CONTROLLA(letta[k] == attesa);
  }
}

void controlla_celle(const model::percorso& p) {
  model::scrittore_memoria w;
  model::scrivi_celle(p, w);
  FUZZ_CONTROLLA(w.svuota());
  FUZZ_CONTROLLA(w.dati.size() == model::byte_cella * static_cast<std::size_t>(p.D() + 1));
  std::istringstream in(w.dati);
  model::cursore_byte c(in, w.dati.size());
  model::percorso letto;
  model::errore_formato e;
  FUZZ_CONTROLLA(model::leggi_celle(c, letto, e));
  FUZZ_CONTROLLA(letto.celle() == p.celle());
}

// The plan file as the compilation streamed it: the size its points make,
// the same bytes as the file written again from the plan's recipe, and read
// back by the decoders with the tags where they belong.
void controlla_piano(const model::tracciato& t, const std::string& file) {
  FUZZ_CONTROLLA(file.size() == 2 * model::byte_meta_piano(t.M(), t.calcolati()));
  // Reading back a plan of a long route takes most of a run's time, and
  // says nothing a shorter one does not: plans of up to 50000 points span
  // several of the chunks the points go out in already.
  if (t.M() > 50000) return;
  model::piano_in_memoria di_nuovo;
  t.riscrivi(di_nuovo);
  FUZZ_CONTROLLA(di_nuovo.byte == file);
  std::istringstream in(file);
  model::indice_piano ip;
  model::errore_formato e;
  FUZZ_CONTROLLA(model::scandisci_piano(in, file.size(), ip, e));
  FUZZ_CONTROLLA(ip.punti == t.M() + 1);
  // Points 0 and 1 are 16-bit integers, then floats as far as the plan got.
  const std::int64_t calcolati = t.calcolati();
  FUZZ_CONTROLLA(calcolati <= t.M() - 1);
  const std::uint64_t interi = static_cast<std::uint64_t>(std::min<std::int64_t>(calcolati, 2));
  FUZZ_CONTROLLA(ip.per_tag[1] == 2 * interi);
  FUZZ_CONTROLLA(ip.per_tag[2] == 2 * (static_cast<std::uint64_t>(calcolati) - interi));
  model::lettore_piano lp(in, file.size(), ip);
  std::int64_t j = -1, visti = 0;
  model::valore_tracciato x, y;
  while (lp.prossimo(j, x, y)) {
    FUZZ_CONTROLLA(j == visti);
    const auto atteso = j >= calcolati ? model::tipo_valore::vuoto
                        : j < 2        ? model::tipo_valore::intero16
                                       : model::tipo_valore::reale;
    FUZZ_CONTROLLA(x.tipo == atteso && y.tipo == atteso);
    ++visti;
  }
  FUZZ_CONTROLLA(lp.errore() == nullptr);
  FUZZ_CONTROLLA(visti == ip.punti);
}

void compila(const fuzz::testi& t, std::int32_t piano) {
  model::stato_build s;
  s.nome_scenario = std::string(build::nome_predefinito);
  s.codice_scenario = std::string(build::codice_predefinito);
  reader::testi_scenario testi;
  testi.linea = {true, true, std::string(t.linea), false};
  testi.treno = {true, true, std::string(t.treno), false};
  model::piano_in_memoria file_piano;
  s.uscita_piano = &file_piano;
  const std::int32_t fermo = build::compila(s, piano, testi);
  s.uscita_piano = nullptr;
  FUZZ_CONTROLLA(fermo == 0 || fermo == 1250 || fermo == 1251);
  FUZZ_CONTROLLA(s.codice_errore >= 0);
  const std::int32_t codice = fermo != 0 ? fermo : s.codice_errore;
  FUZZ_CONTROLLA(checks::forma_messaggio(codice) != "unknown code");
  // The code left is the last one recorded with that key.
  if (codice != 0) {
    bool registrato = false;
    for (const model::diagnostica& d : s.registro.voci) registrato |= d.codice == codice;
    FUZZ_CONTROLLA(registrato);
  }
  // The warnings point inside their texts and name a warning of the table.
  std::vector<model::diagnostica> avvisi;
  checks::aggiungi_avvisi(t.linea, t.treno, s, avvisi);
  for (const model::diagnostica& a : avvisi) {
    const std::string_view testo = a.testo == model::testo_sorgente::linea ? t.linea : t.treno;
    FUZZ_CONTROLLA(a.grav == model::gravita::avviso && model::voce(a.codice) != nullptr);
    FUZZ_CONTROLLA(a.riga.inizio <= a.riga.fine && a.riga.fine <= testo.size());
    FUZZ_CONTROLLA(a.item.inizio <= a.item.fine && a.item.fine <= testo.size());
  }
  if (!s.celle.esiste()) return;  // nothing to write: the run reports it
  FUZZ_CONTROLLA(s.celle.D() >= 140 && s.celle.D() <= 20140);
  if (piano == 0) FUZZ_CONTROLLA(!s.piano.esiste());
  if (s.piano.esiste()) controlla_piano(s.piano, file_piano.byte);
  controlla_record(s.tabella);
  controlla_celle(s.celle);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dati, std::size_t n) {
  const fuzz::testi t = fuzz::dividi(std::string_view(reinterpret_cast<const char*>(dati), n));
  compila(t, 1);
  compila(t, 0);
  return 0;
}
