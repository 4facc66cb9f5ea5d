#include "model/stato.hpp"

namespace model {

diagnostica& registra(stato_build& s, codice c) {
  diagnostica d;
  d.codice = std::string(chiave(c));
  d.grav = gravita::errore;
  d.testo = s.registro.riga_corrente.testo;
  d.riga = {s.registro.riga_corrente.offset, s.registro.riga_corrente.offset};
  s.registro.voci.push_back(std::move(d));
  return s.registro.voci.back();
}

}  // namespace model
