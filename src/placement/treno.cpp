// The run's point items: signals, slowdowns and code reductions.
#include <cstdint>
#include <string>

#include "model/arrotonda.hpp"
#include "model/valori_cella.hpp"
#include "placement/posa.hpp"

namespace placement {

using model::basso16;
using model::basso8;
using model::R;

namespace {

// Where to move a signal at `posizione` whose cell `i` is taken: the nearest
// free cell within 20 cells, at the position moved by whole cells ("did you
// mean 1560 (cell 32, the nearest free one)?"); both where two are nearest.
std::string aiuto_cella_libera(const model::stato_build& s, std::int32_t posizione,
                               std::int64_t i) {
  std::string aiuto = "move the signal to a free cell (one cell is 50 m)";
  if (!s.celle.valida(i)) return aiuto;
  const auto metri = [&](std::int64_t j) {
    return std::to_string(static_cast<std::int64_t>(posizione) + (j - i) * 50);
  };
  for (std::int64_t d = 1; d <= 20; ++d) {
    const bool sotto = i - d > 1 && s.celle.libera(i - d), sopra = s.celle.libera(i + d);
    if (sotto && sopra) {
      return aiuto + ": the nearest free cells are " + std::to_string(i - d) + " and " +
             std::to_string(i + d) + ", at " + metri(i - d) + " m and " + metri(i + d) + " m";
    }
    if (sotto || sopra) {
      const std::int64_t j = sotto ? i - d : i + d;
      return aiuto + ": did you mean " + metri(j) + " (cell " + std::to_string(j) +
             ", the nearest free one)?";
    }
  }
  return aiuto;
}

}  // namespace

esito_posa memo_segnale(model::stato_build& s, const segnale& r) {
  std::int64_t i = R(r.posizione / 50.0 + 1.0);
  model::cella* c = s.celle.at(i);
  if (c == nullptr || !c->libera()) {
    return cella_presa(s, model::c_segnale_occupato, i, "signal " + a_metri(r.posizione),
                       aiuto_cella_libera(s, r.posizione, i));
  }
  c->elemento = model::el_segnale;
  s.registro.prendi(i);
  c->dato1 = model::impacca_coppia(r.s1, r.d1);
  c->dato2 = model::impacca_coppia(r.s2, r.d2);
  c->dato3 = model::impacca_coppia(r.s3, r.d3);
  c->dato4 = model::impacca_aspetto(r.rapp, r.sx, r.dx);
  std::int32_t tempo_memo = (r.tempo >= 1 && r.tempo <= 100) ? 101 : r.tempo;
  c->tempo_segnale = r.sx == 2 ? basso8(tempo_memo) : 0;
  // Approach marks two, four, six and eight cells before the signal; those
  // that would fall before the first cell are dropped.
  std::int64_t tipo = static_cast<std::int64_t>(r.sx) * 3 + r.dx;
  for (int b = 1; b <= 4; ++b) {
    if (model::cella* a = s.celle.at(i - 2 * b)) a->preavviso = basso8(tipo * 10 + b);
  }
  return {};
}

namespace {

// "slowdown at 900 m: its start cell": a part of the slowdown at `x`, named
// only when a code needs it.
std::string del_rallentamento(std::int32_t x, const char* parte) {
  return "slowdown " + a_metri(x) + ": its " + parte;
}

// The four cells before a slowdown's warning cell, numbered 1 to 4 back from
// it; all four must be free before any is taken.
esito_posa zona_avviso(model::stato_build& s, std::int32_t x, std::int32_t d_v) {
  const std::int64_t g = R((x - 1200.0) / 50.0);
  for (std::int64_t n = 0; n < 4; ++n) {
    if (!s.celle.libera(g - n)) {
      return cella_presa(s, model::c_zona_occupata, g - n, del_rallentamento(x, "warning zone"),
                         "free the four cells before the warning cell, or move the slowdown");
    }
  }
  for (std::int64_t n = 0; n < 4; ++n) {
    s.registro.prendi(g - n);
    model::cella& z = *s.celle.at(g - n);
    z.elemento = model::el_zona_avviso;
    z.dato1 = basso16(n + 1);
    if (d_v != 0) z.dato2 = basso16(n + 1);
  }
  return {};
}

}  // namespace

esito_posa memo_rallentamento(model::stato_build& s, const rallentamento& r) {
  const std::int32_t x = r.x, v = r.v, l = r.l, f_tt = r.f_tt, d_v = r.d_v;
  std::int32_t f_ta = r.f_ta;
  const std::int64_t fine = R((static_cast<double>(x) + l) / 50.0 + 1.0);
  const std::int64_t inizio = R(x / 50.0 + 1.0);
  const std::int64_t avviso = R((x - 1200.0) / 50.0 + 1.0);
  if (x > 1500) {
    if (!s.celle.libera(avviso)) {
      return cella_presa(s, model::c_avviso_occupato, avviso, del_rallentamento(x, "warning cell"),
                         "move the slowdown, or what lies 1200 m before it");
    }
  } else {
    f_ta = 0;  // no warning cell and no warning zone this close to the origin
  }
  if (!s.celle.libera(inizio)) {
    return cella_presa(s, model::c_inizio_occupato, inizio, del_rallentamento(x, "start cell"),
                       "move the slowdown to a free cell");
  }
  if (!s.celle.libera(fine)) {
    return cella_presa(s, model::c_fine_occupata, fine, del_rallentamento(x, "end cell"),
                       "change the slowdown's length so that it ends on a free cell");
  }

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

  if (f_ta == 0) return {};
  return zona_avviso(s, x, d_v);
}

esito_posa memo_abbattimento(model::stato_build& s, std::int32_t p, std::int32_t c) {
  std::int64_t i = R(p / 50.0);
  model::cella* z = s.celle.at(i);
  if (z == nullptr || !z->libera()) {
    return cella_presa(s, model::c_abbattimento_occupato, i, "code reduction " + a_metri(p),
                       "move the code reduction to a free cell (one cell is 50 m)");
  }
  s.registro.prendi(i);
  if (c > 0) {
    z->elemento = model::el_abbattimento;
    z->dato1 = basso16(c);
  } else {
    z->elemento = model::el_abbattimento_nullo;
  }
  return {};
}

}  // namespace placement
