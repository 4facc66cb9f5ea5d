// The run's point items: signals, slowdowns and code reductions.
#include <cstdint>

#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"
#include "placement/placement.hpp"

namespace placement {

using model::basso16;
using model::basso8;
using model::R;

void memo_segnale(model::stato_build& s, std::int32_t posizione, std::int32_t sx, std::int32_t s1,
                  std::int32_t s2, std::int32_t s3, std::int32_t rapp, std::int32_t dx,
                  std::int32_t d1, std::int32_t d2, std::int32_t d3, std::int32_t tempo) {
  std::int64_t i = R(posizione / 50.0 + 1.0);
  model::cella* c = s.celle.at(i);
  if (c == nullptr || !c->libera()) {
    s.codice_errore = model::c_segnale_occupato;
    s.origine.cella = i;
    return;
  }
  c->elemento = model::el_segnale;
  s.registro.prendi(i);
  c->dato1 = model::impacca_coppia(s1, d1);
  c->dato2 = model::impacca_coppia(s2, d2);
  c->dato3 = model::impacca_coppia(s3, d3);
  c->dato4 = model::impacca_aspetto(rapp, sx, dx);
  std::int32_t tempo_memo = (tempo >= 1 && tempo <= 100) ? 101 : tempo;
  c->tempo_segnale = sx == 2 ? basso8(tempo_memo) : 0;
  // Approach marks two, four, six and eight cells before the signal; those
  // that would fall before the first cell are dropped.
  std::int64_t tipo = static_cast<std::int64_t>(sx) * 3 + dx;
  for (int b = 1; b <= 4; ++b) {
    if (model::cella* a = s.celle.at(i - 2 * b)) a->preavviso = basso8(tipo * 10 + b);
  }
}

void memo_rallentamento(model::stato_build& s, std::int32_t x, std::int32_t v, std::int32_t l,
                        std::int32_t f_tt, std::int32_t f_ta, std::int32_t d_v) {
  const std::int64_t fine = R((static_cast<double>(x) + l) / 50.0 + 1.0);
  const std::int64_t inizio = R(x / 50.0 + 1.0);
  const std::int64_t avviso = R((x - 1200.0) / 50.0 + 1.0);
  auto guasto = [&](model::codice codice, std::int64_t cella) {
    s.codice_errore = codice;
    s.origine.cella = cella;
  };
  if (x > 1500) {
    if (!s.celle.libera(avviso)) return guasto(model::c_avviso_occupato, avviso);
  } else {
    f_ta = 0;  // no warning cell and no warning zone this close to the origin
  }
  if (!s.celle.libera(inizio)) return guasto(model::c_inizio_occupato, inizio);
  if (!s.celle.libera(fine)) return guasto(model::c_fine_occupata, fine);

  s.registro.prendi(fine);
  s.registro.prendi(inizio);
  model::cella& cf = *s.celle.at(fine);
  cf.elemento = model::el_fine_rallentamento;
  if (d_v != 0) cf.dato2 = basso16(d_v);
  model::cella& ci = *s.celle.at(inizio);
  ci.elemento = model::el_inizio_rallentamento;
  if (d_v != 0) ci.dato2 = basso16(d_v);
  if (x > 1500) {
    s.registro.prendi(avviso);
    model::cella& ca = *s.celle.at(avviso);
    ca.elemento = model::el_avviso_rallentamento;
    if (d_v != 0) ca.dato2 = basso16(d_v);
    ca.dato1 = basso16(v);
  }
  // Start and end may share one cell (a slowdown of length 0).
  for (model::cella* c : {&ci, &cf}) {
    c->dato1 = basso16(v);
    c->dato3 = basso16(f_tt);
  }

  const std::int64_t g = R((x - 1200.0) / 50.0);
  if (f_ta == 0) return;
  for (std::int64_t n = 0; n < 4; ++n) {
    if (!s.celle.libera(g - n)) return guasto(model::c_zona_occupata, g - n);
  }
  for (std::int64_t n = 0; n < 4; ++n) {
    s.registro.prendi(g - n);
    model::cella& z = *s.celle.at(g - n);
    z.elemento = model::el_zona_avviso;
    z.dato1 = basso16(n + 1);
    if (d_v != 0) z.dato2 = basso16(n + 1);
  }
}

bool memo_abbattimento(model::stato_build& s, std::int32_t p, std::int32_t c) {
  std::int64_t i = R(p / 50.0);
  model::cella* z = s.celle.at(i);
  if (z == nullptr || !z->libera()) {
    s.codice_errore = model::c_abbattimento_occupato;
    s.posizione_errore = p;
    s.origine.cella = i;
    return false;
  }
  s.registro.prendi(i);
  if (c > 0) {
    z->elemento = model::el_abbattimento;
    z->dato1 = basso16(c);
  } else {
    z->elemento = model::el_abbattimento_nullo;
  }
  return true;
}

}  // namespace placement
