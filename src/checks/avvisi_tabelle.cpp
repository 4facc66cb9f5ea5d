// W8: what the compiled cells hold that nobody means: stretches of the route
// with speed limit 0 or adhesion 0. The cells are read off the build's own
// tables, and the row responsible off the build's record of which row gave
// each cell its value.
#include <array>
#include <optional>

#include "checks/avvisi_interno.hpp"
#include "model/arrotonda.hpp"
#include "model/codici.hpp"

namespace checks::avvisi {
namespace {

// Metres as kilometres with three decimals ("12.350"), appended to `s`.
void km_in(std::string& s, std::int64_t m) {
  s += model::cifre(m / 1000).testo();
  s += '.';
  const std::int64_t resto = m % 1000;
  if (resto < 100) s += '0';
  if (resto < 10) s += '0';
  s += model::cifre(resto).testo();
}

using riempimento = model::registro_diagnostiche::riempimento;

// The row whose value each cell holds, as the build recorded it while it
// spread the values: where the row's keyword starts, found among the items
// the train run's reading examined.
struct chi_riempie {
  const lettura& t;
  const model::stato_build& s;
  // The last keyword looked for, in which fill, and its row: the cells of a
  // stretch mostly hold one row's value.
  struct trovata {
    riempimento q;
    std::size_t offset;
    std::int64_t riga;
  };
  std::optional<trovata> ultima;
  // Where each fill's record was last looked at: cells are asked for in order.
  std::array<std::size_t, 3> cursori{};

  // The row read here that gave cell i its value in fill q; -1 for none.
  // (One keyword item may start a speed limit row and an adhesion row.)
  std::int64_t di(riempimento q, std::int64_t i) {
    const auto o = s.registro.riempita_da(q, i, cursori[static_cast<std::size_t>(q)]);
    if (!o) return -1;
    if (ultima && ultima->q == q && ultima->offset == *o) return ultima->riga;
    ultima = trovata{q, *o, riga_a(q, *o)};
    return ultima->riga;
  }

  std::int64_t riga_a(riempimento q, std::size_t offset) const {
    const genere g = q == riempimento::velocita ? genere::velocita : genere::aderenza;
    for (std::size_t e = t.esaminato_da(offset); e < t.esaminati.size(); ++e) {
      const item_esaminato x = t.esaminati[e];
      if (x.dove.inizio != offset) break;
      for (std::size_t ri : x.righe) {
        if (t.righe[ri].g == g) return static_cast<std::int64_t>(ri);
      }
    }
    return -1;
  }

  // The first row of each fill the build read: the first cell it gave its value.
  std::int64_t prima(riempimento q, std::int64_t D) {
    for (std::int64_t i = 0; i <= D; ++i) {
      if (const std::int64_t c = di(q, i); c >= 0) return c;
    }
    return -1;
  }
};

// The warning for cells a to b at 0 in the speed limit (v) or adhesion fill:
// at the row `chi` that gave them their value; without one, at the fill's
// first row `primo` when the cells lie before it, else at the general section.
model::diagnostica avviso_tratto(const lettura& t, bool v, std::int64_t chi, std::int64_t primo,
                                 std::int64_t a, std::int64_t b) {
  const std::string_view parola = v ? "velocita" : "aderenza";
  const std::string_view cosa = v ? "speed limit" : "adhesion";
  std::string m;
  m.reserve(160);
  m += cosa;
  m += " 0 from km ";
  km_in(m, a * 50);
  m += " to km ";
  km_in(m, (b + 1) * 50);
  m += " (cells ";
  m += model::cifre(a).testo();
  m += " to ";
  m += model::cifre(b).testo();
  m += ')';
  model::diagnostica d;
  if (chi >= 0) {
    const riga_letta& r = t.righe[static_cast<std::size_t>(chi)];
    const model::intervallo chiave = t.esaminati[r.esame].dove;
    const model::intervallo it = r.item[1].dove;
    // A value taken from the next line is shown at the row's own keyword.
    const std::size_t ln = t.linee.di(chiave.inizio);
    const bool altrove = t.linee.di(it.inizio) != ln;
    m += ": this row's ";
    m += cosa;
    m += ' ';
    cita_in(m, t.byte.substr(it.inizio, it.fine - it.inizio));
    if (altrove) {
      m += ", taken from line ";
      m += model::cifre(static_cast<std::int64_t>(linea_num(t, it.inizio))).testo();
      m += ',';
    }
    m += v ? " is 0 in steps of 5 km/h" : " is 0 in its byte";
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, chiave.inizio, ln),
               altrove || it.vuoto() ? chiave : it, std::move(m));
  } else if (primo >= 0) {
    const riga_letta& r = t.righe[static_cast<std::size_t>(primo)];
    m += ": the first '";
    m += parola;
    m += "' row is at ";
    m += model::cifre(r.item[0].valore).testo();
    m += " m, and the cells before it keep 0";
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, t.esaminati[r.esame].dove.inizio),
               r.item[0].dove, std::move(m));
    aiuto(d, "begin with a row at position 0: '" + std::string(parola) + ", 0, …'");
  } else {
    m += ": the train run has no '";
    m += parola;
    m += "' row";
    d = avviso(model::w_tratto_a_zero, t, riga_da(t, t.item_generale.inizio), t.item_generale,
               std::move(m));
    aiuto(d, "add '" + std::string(parola) + "' rows, the first at position 0");
  }
  d.posizione = a * 50;
  d.cella = a;
  return d;
}

}  // namespace

void avvisi_tabelle(const lettura& t, const model::stato_build& s,
                    std::vector<model::diagnostica>& out) {
  // Only a train run the build reads to its end step has its fills to the
  // end: not one it stops in, nor one it does not compile.
  const bool finito = s.registro.treno_finito;
  if (!t.generale || !s.celle.esiste() || !finito) return;
  const std::int64_t D = s.celle.D();
  chi_riempie chi_di{t, s, {}, {}};
  const std::int64_t prima_vel = chi_di.prima(riempimento::velocita, D);
  const std::int64_t prima_ade = chi_di.prima(riempimento::aderenza, D);

  const auto& celle = s.celle.celle();
  for (int quale = 0; quale < 2; ++quale) {
    const bool v = quale == 0;
    const riempimento q = v ? riempimento::velocita : riempimento::aderenza;
    const std::uint8_t model::cella::*campo = v ? &model::cella::velocita : &model::cella::aderenza;
    auto zero = [&](std::int64_t i) { return celle[static_cast<std::size_t>(i)].*campo == 0; };
    // Each stretch of cells at 0 that one row gave its value, one warning.
    std::int64_t a = 0;
    while (a <= D - 3) {
      // The cells not at 0, passed in one run.
      while (a <= D - 3 && !zero(a)) ++a;
      if (a > D - 3) break;
      const std::int64_t chi = chi_di.di(q, a);
      std::int64_t b = a;
      while (b + 1 <= D - 3 && zero(b + 1) && chi_di.di(q, b + 1) == chi) ++b;
      out.push_back(avviso_tratto(t, v, chi, v ? prima_vel : prima_ade, a, b));
      a = b + 1;
    }
  }
}

}  // namespace checks::avvisi
