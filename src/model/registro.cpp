#include "model/stato.hpp"

namespace model {

diagnostica& registra(stato_build& s, codice c) {
  if (!s.registro.attivo) return s.registro.scarto = diagnostica{};
  diagnostica d;
  d.codice = c;
  d.grav = gravita::errore;
  d.testo = s.registro.riga_corrente.testo;
  d.riga = {s.registro.riga_corrente.offset, s.registro.riga_corrente.offset};
  d.oltre = s.registro.oltre_il_fermo(d.testo);
  s.registro.voci.push_back(std::move(d));
  return s.registro.voci.back();
}

void occupante(diagnostica& x, const stato_build& s, std::int64_t i) {
  x.cella = i;
  if (!s.celle.valida(i)) return;
  x.occupante = s.celle.elemento(i);
  if (auto o = s.registro.proprietario(i)) {
    x.riga_occupante = o->offset;
    x.testo_occupante = o->testo;
  }
}

}  // namespace model
