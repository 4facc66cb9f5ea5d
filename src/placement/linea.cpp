// The line's fixed features: mountain sections, speed indicator boards and
// indicator signs.
#include <cstdint>

#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"
#include "placement/posa.hpp"

namespace placement {

using model::R;

esito_posa memo_montagna(model::stato_build& s, stato_montagne& m, const montagna& r) {
  const std::int32_t inizio = r.inizio, fine = r.fine;
  std::int64_t t = r.tipo;
  bool marcatori = t > 10;
  if (marcatori) t -= 10;
  m.numero += 1;
  if (m.numero > 1 && static_cast<std::int64_t>(inizio) - m.fine_precedente <= 150) t = 3;
  m.fine_precedente = fine;

  std::int64_t primo = R(inizio / 50.0);
  std::int64_t ultimo = R(fine / 50.0 - 1.0);
  // Only the cells inside the table are touched; the count that places every
  // fourth marker still runs over the section's cells as computed.
  std::int64_t da = std::max<std::int64_t>(primo, 0);
  std::int64_t a = std::min<std::int64_t>(ultimo, s.celle.D());
  for (std::int64_t i = da; i <= a; ++i) {
    model::cella* c = s.celle.at(i);
    if (c == nullptr) continue;
    c->montagna = model::basso8(t);
    std::int64_t conta = i - primo + 1;
    if (marcatori && conta % 4 == 0 && c->elemento == model::el_nessuno)
      c->elemento = model::el_montagna;
  }
  return {};
}

esito_posa memo_indicatori_v_max(model::stato_build& s, const indicatori_v_max& r) {
  std::int64_t i = R(r.posizione / 50.0 + 1.0);
  model::cella* c = s.celle.at(i);
  if (c == nullptr || !c->libera()) {
    return cella_presa(s, model::c_indicatore_occupato, i,
                       "speed indicator board " + a_metri(r.posizione),
                       "move the board to a free cell (one cell is 50 m)");
  }
  c->elemento = model::el_indicatore_vmax;
  s.registro.prendi(i);
  // Each value is stored as soon as it is computed: a value that does not
  // fit leaves the ones before it in place. It fails like a read of the
  // row: the reader words it from the item.
  const esito_posa fuori{model::c_lettura_fallita, i, {}, {}};
  if (!model::impacca_velocita_cartello(r.vas, r.vad, c->dato1)) return fuori;
  if (!model::impacca_velocita_cartello(r.vbs, r.vbd, c->dato2)) return fuori;
  if (!model::impacca_velocita_cartello(r.vcs, r.vcd, c->dato3)) return fuori;
  c->dato4 = model::impacca_strisce(r.strisces, r.strisced);
  return {};
}

esito_posa memo_cartello(model::stato_build& s, std::int32_t p, std::string_view testo,
                         std::int32_t& posto_cartello) {
  std::int64_t i = R(p / 50.0 + 1.0);
  model::cella* c = s.celle.at(i);
  model::voce_stazione* v = posto_cartello >= 1 ? s.tabella.voce(posto_cartello) : nullptr;
  if (c != nullptr && c->libera() && v == nullptr) {
    return {model::c_cartello_occupato,
            i,
            "indicator sign " + a_metri(p) +
                ": no sign slot left (at most 80 signs, fewer with many stations)",
            {}};
  }
  if (c == nullptr || !c->libera()) {
    return cella_presa(s, model::c_cartello_occupato, i, "indicator sign " + a_metri(p),
                       "move the sign to a free cell (one cell is 50 m)");
  }
  c->elemento = model::el_cartello;
  s.registro.prendi(i);
  c->dato1 = model::basso16(posto_cartello);
  v->testo.assign(testo);
  posto_cartello -= 1;
  return {};
}

}  // namespace placement
